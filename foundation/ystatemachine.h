// YStateMachineC: runs states (a handler of the owner with a private copy of user data) and moves
// between them by the codes the handlers answer, until a handler answers -1 or no transition
// exists for an answer. The oldest state added is the start state.
#pragma once

#include "ylist.h"

#include <cstdlib>
#include <cstring>
#include <new>

template <class OwnerT>
class YStateMachineC {
public:
  typedef int (OwnerT::*HandlerT)(void* data);
  static constexpr int kStop = -1;

  struct State;
  struct Transition {
    State* target;
    int code;
  };
  struct State {
    HandlerT handler;
    YListC<Transition> transitions;  // newest first
    void* data;                      // C heap
  };

  YStateMachineC() : m_current(nullptr) {}
  ~YStateMachineC() { Clear(); }
  YStateMachineC(const YStateMachineC&) = delete;
  YStateMachineC& operator=(const YStateMachineC&) = delete;

  // Null when the state or its data copy cannot be allocated.
  State* AddState(HandlerT handler, const void* data, int size) {
    State* state = new (std::nothrow) State;
    if (!state) return nullptr;
    state->handler = handler;
    state->data = nullptr;
    if (size > 0) {
      state->data = malloc(static_cast<size_t>(size));
      if (!state->data || !m_states.PushFront(state)) {
        free(state->data);
        delete state;
        return nullptr;
      }
      memcpy(state->data, data, static_cast<size_t>(size));
      return state;
    }
    if (!m_states.PushFront(state)) {
      delete state;
      return nullptr;
    }
    return state;
  }

  int AddTransition(State* from, State* to, int code) {
    if (from) from->transitions.PushFront(Transition{to, code});
    return 0;
  }

  // The newest transition of the state with that code.
  Transition* FindTransition(State* state, int code) {
    for (typename YListC<Transition>::Node* node = state->transitions.Newest(); node;
         node = node->link)
      if (node->item.code == code) return &node->item;
    return nullptr;
  }

  void Run(OwnerT* owner) {
    typename YListC<State*>::Node* start = m_states.Oldest();
    State* state = start ? start->item : nullptr;
    while (state) {
      m_current = state->handler;
      const int code = (owner->*m_current)(state->data);
      if (code == kStop) break;
      const Transition* next = FindTransition(state, code);
      state = next ? next->target : nullptr;
    }
    m_current = nullptr;
  }

  void Clear() {
    for (typename YListC<State*>::Node* node = m_states.Newest(); node; node = node->link) {
      free(node->item->data);
      delete node->item;
    }
    m_states.Clear();
  }

  int StateCount() const { return m_states.Count(); }

private:
  HandlerT m_current;
  YListC<State*> m_states;
};
