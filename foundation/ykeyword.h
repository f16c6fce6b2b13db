// YKeywordScannerC: cuts a text into pieces at keywords. Wherever one of its keywords begins, the
// text since the last cut goes to OnToken and then the keyword's own handler runs; the rest after
// the last keyword goes to OnToken at the end, also when it is empty. Keywords are tried newest
// first at every position, and the first that matches wins, not the longest.
#pragma once

#include "ylist.h"
#include "ystatemachine.h"
#include "ystring.h"

class YKeywordScannerC {
public:
  typedef void (*KeywordHandlerT)();
  enum { kKeywordSize = 256 };

  explicit YKeywordScannerC(const char* text);
  virtual ~YKeywordScannerC();
  YKeywordScannerC(const YKeywordScannerC&) = delete;
  YKeywordScannerC& operator=(const YKeywordScannerC&) = delete;

  // A piece of text is ready in Token(); a non-zero answer before a keyword ends the scan.
  virtual int OnToken();

  // Texts longer than 255 characters are cut. Answers the number of keywords, or 0 when the
  // record cannot be allocated. The handler may be null.
  int AddKeyword(const char* text, KeywordHandlerT handler);
  YStringC& Token() { return m_token; }
  void Run();

private:
  struct Keyword {
    char text[kKeywordSize];
    KeywordHandlerT handler;
  };
  typedef YStateMachineC<YKeywordScannerC> Machine;

  int Begin(void*);
  int Mark(void*);
  int FirstKeyword(void*);
  int TryKeyword(void*);
  int NextKeyword(void*);
  int Advance(void*);
  int EmitText(void*);
  int Fire(void*);
  int AdvanceAfterKeyword(void*);
  int EmitRest(void*);
  int EmitAll(void*);
  void BuildStates();
  void TakeKeyword(YListC<Keyword*>::Node* node);

  Machine m_machine;
  int m_position;
  int m_mark;
  int m_matchEnd;
  char* m_text;  // C heap
  int m_length;
  YStringC m_token;
  Keyword* m_keyword;
  KeywordHandlerT m_handlerInProgress;
  YListC<Keyword*> m_keywords;
};
