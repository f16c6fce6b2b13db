// libFuzzer target: what a node does with the datagrams that reach its port, without the socket.
// The input is a script of datagrams from many senders, reads of two channels with buffers of
// any size, and changes of the channels' bounds. Each datagram goes through the sender table's
// length checks and replay filter, and an accepted payload is offered to the two channels in
// turn, as the node's delivery does. Everything is checked against a model written apart:
// the verdicts, the header fields, the table's size and cap, what each channel keeps and turns
// away, the order and bytes that reads give, the size a too-small buffer is told, and the
// channels' events.
#include "fuzz_check.h"
#include "ipc.h"
#include "ipc_datagram.h"
#include "iperror.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace {

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The replay filter: per sender the last session and the highest sequence (serial arithmetic);
// at the cap the sender heard from least recently gives way.
class SenderModel {
public:
  bool Accept(uint16_t port, uint32_t address, uint32_t session, uint32_t sequence) {
    ++clock_;
    const std::pair<uint16_t, uint32_t> key(port, address);
    auto it = known_.find(key);
    if (it != known_.end()) {
      Entry& e = it->second;
      if (e.session == session && int32_t(sequence - e.sequence) <= 0) return false;
      e = Entry{session, sequence, clock_};
      return true;
    }
    if (known_.size() >= size_t(kIpcMaxSenders)) {
      auto oldest = known_.begin();
      for (auto i = known_.begin(); i != known_.end(); ++i)
        if (i->second.heard < oldest->second.heard) oldest = i;
      known_.erase(oldest);
    }
    known_[key] = Entry{session, sequence, clock_};
    return true;
  }
  size_t Size() const { return known_.size(); }

private:
  struct Entry {
    uint32_t session, sequence;
    uint64_t heard;
  };
  std::map<std::pair<uint16_t, uint32_t>, Entry> known_;
  uint64_t clock_ = 0;
};

struct ChannelModel {
  std::deque<std::vector<uint8_t>> queue;
  uint64_t bytes = 0;
  uint64_t messageLimit = kIpcQueueMessages;
  uint64_t byteLimit = kIpcQueueBytes;
  uint64_t dropped = 0;

  bool Take(const uint8_t* payload, uint32_t length) {
    if (queue.size() >= messageLimit || bytes + length > byteLimit) {
      ++dropped;
      return false;
    }
    queue.emplace_back(payload, payload + length);
    bytes += length;
    return true;
  }
};

// Reads the script's bytes; past the end every read answers 0.
class Script {
public:
  Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() {
    const uint8_t high = Byte();
    return uint16_t(high << 8 | Byte());
  }
  const uint8_t* Take(size_t n, size_t* got) {
    *got = n < size_ - at_ ? n : size_ - at_;
    const uint8_t* p = data_ + at_;
    at_ += *got;
    return p;
  }

private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void CheckEvent(IPCChannelClass& channel, const ChannelModel& model) {
  FUZZ_CHECK((channel.Wait(0) == SEM_EVENT) == !model.queue.empty());
}

void Receive(IPCChannelClass& channel, ChannelModel& model, uint32_t capacity) {
  std::vector<uint8_t> buffer(capacity + 1);
  uint32_t size = 0xDEADBEEF;
  const int got = channel.Receive(buffer.data(), capacity, &size);
  if (model.queue.empty()) {
    FUZZ_CHECK(got == 0 && channel.GetError() == IP_ERR_NO_DATA);
    return;
  }
  const std::vector<uint8_t>& head = model.queue.front();
  if (head.size() > capacity) {
    FUZZ_CHECK(got == 0 && channel.GetError() == IP_ERR_MSGSIZE && size == head.size());
    return;
  }
  FUZZ_CHECK(got == 1 && size == head.size());
  FUZZ_CHECK(memcmp(buffer.data(), head.data(), head.size()) == 0);
  model.bytes -= head.size();
  model.queue.pop_front();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Script script(data, size);
  IPCSenderTableClass table;
  SenderModel senders;
  IPCChannelClass first(1, nullptr), second(2, nullptr);
  IPCChannelClass* channels[2] = {&first, &second};
  ChannelModel models[2];

  while (script.More()) {
    const uint8_t op = script.Byte();
    const int which = op >> 7;
    switch (op % 8) {
      case 0: {  // read with a buffer of any size up to a few kilobytes
        Receive(*channels[which], models[which], uint32_t(script.Word() % 5000));
        break;
      }
      case 1: {  // new bounds, also below what waits
        const int messages = script.Byte() % 40;
        const uint32_t bytes = uint32_t(script.Word());
        channels[which]->LimitQueue(messages, bytes);
        models[which].messageLimit = uint64_t(messages);
        models[which].byteLimit = bytes;
        break;
      }
      default: {  // a datagram: from one of many senders, with a length and bytes from the input
        const uint16_t port = script.Word();
        const uint32_t address = 0x7F000000u | (op >> 3);
        size_t n = 0;
        const uint8_t* bytes = script.Take(script.Word(), &n);
        // Held in a block of its own size, so that a read past it is seen.
        std::vector<uint8_t> datagram(bytes, bytes + n);
        IpcHeader header = {1, 2, 3};
        const IpcVerdict verdict = table.Screen(datagram.data(), uint32_t(n), port, address, &header);

        const bool lengthOk = n >= 12 && Be32(bytes + 8) >= 1 && uint64_t(Be32(bytes + 8)) + 12 <= n;
        if (!lengthOk) {
          FUZZ_CHECK(verdict == IpcVerdict::kBadLength);
          FUZZ_CHECK(header.session == 1 && header.sequence == 2 && header.length == 3);
          break;
        }
        FUZZ_CHECK(header.session == Be32(bytes) && header.sequence == Be32(bytes + 4) &&
              header.length == Be32(bytes + 8));
        const bool fresh = senders.Accept(port, address, header.session, header.sequence);
        FUZZ_CHECK(verdict == (fresh ? IpcVerdict::kAccepted : IpcVerdict::kReplayed));
        FUZZ_CHECK(size_t(table.Count()) == senders.Size() && table.Count() <= kIpcMaxSenders);
        if (!fresh) break;
        const uint8_t* payload = datagram.data() + kIpcHeaderBytes;
        for (int i = 0; i < 2; ++i) {
          const bool taken = channels[i]->Take(payload, header.length);
          FUZZ_CHECK(taken == models[i].Take(payload, header.length));
          if (taken) break;
        }
        break;
      }
    }
    for (int i = 0; i < 2; ++i) {
      FUZZ_CHECK(channels[i]->Dropped() == models[i].dropped);
      CheckEvent(*channels[i], models[i]);
    }
  }

  // Everything kept comes out, in order.
  for (int i = 0; i < 2; ++i) {
    while (!models[i].queue.empty())
      Receive(*channels[i], models[i], uint32_t(models[i].queue.front().size()));
    Receive(*channels[i], models[i], 0);
    CheckEvent(*channels[i], models[i]);
  }
  return 0;
}
