// libFuzzer target: the record decoders over any bytes. The input's first bytes pick an element
// of every kind the encoding has, or a structure of them (nested once at most), and the rest is
// what it decodes. Beyond memory faults it checks what a reader relies on:
//   - a decoded element encodes to at most the bytes it was given, byte for byte where no text
//     stopped at a NUL, and decodes again from its own encoding, also with the length unknown;
//   - a failed decode leaves a leaf's value as it was and says why (bytes missing, or -1);
//   - the reader's loop (give the count asked for, decode again) reads exactly an element's bytes
//     and not one more, with Decode for a leaf and DecodeFrom for a structure of leaves; where it
//     completes, also over nested structures, it agrees with one Decode over all the bytes.
#include "fuzz_check.h"
#include "ybuffer.h"
#include "ymsg.h"
#include "ymsg_array.h"
#include "ymsg_dynvalue.h"
#include "ymsg_struct.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

enum Kind : uint8_t {
  kU8, kU16, kU16LE, kU32, kU32LE, kString, kStringLE, kArray, kArrayLE, kSmallArray,
  kArrayWithLen, kCString, kDynValue, kStruct, kKinds
};

constexpr int kMaxMembers = 6;

// A kind in preorder; a structure's kind is followed by its member count.
typedef std::vector<uint8_t> Layout;

// An element and, for a structure, the members it points to but does not own.
struct Built {
  std::unique_ptr<YMsgClass> element;
  std::vector<std::unique_ptr<Built>> members;
};

std::unique_ptr<YMsgClass> NewLeaf(uint8_t kind) {
  switch (kind) {
    case kU8: return std::unique_ptr<YMsgClass>(new YMsgU8Class());
    case kU16: return std::unique_ptr<YMsgClass>(new YMsgU16Class());
    case kU16LE: return std::unique_ptr<YMsgClass>(new YMsgU16LEClass());
    case kU32: return std::unique_ptr<YMsgClass>(new YMsgU32Class());
    case kU32LE: return std::unique_ptr<YMsgClass>(new YMsgU32LEClass());
    case kString: return std::unique_ptr<YMsgClass>(new YMsgStringClass());
    case kStringLE: return std::unique_ptr<YMsgClass>(new YMsgStringLEClass());
    case kArray: return std::unique_ptr<YMsgClass>(new YMsgArrayClass());
    case kArrayLE: return std::unique_ptr<YMsgClass>(new YMsgArrayLEClass());
    case kSmallArray: return std::unique_ptr<YMsgClass>(new YMsgSmallArrayClass());
    case kArrayWithLen: return std::unique_ptr<YMsgClass>(new YMsgArrayWithLenClass());
    case kCString: return std::unique_ptr<YMsgClass>(new YMsgCStringClass());
    default: return std::unique_ptr<YMsgClass>(new YMsgDynValueC());
  }
}

// Reads a layout from the input's first bytes; answers the bytes it used.
size_t ReadLayout(const uint8_t* data, size_t size, int depth, Layout* layout) {
  if (size == 0) return 0;
  const uint8_t kind = uint8_t(data[0] % (depth < 2 ? kKinds : kStruct));
  layout->push_back(kind);
  if (kind != kStruct) return 1;
  if (size < 2) {
    layout->push_back(1);
    layout->push_back(kU8);
    return 1;
  }
  const uint8_t count = uint8_t(data[1] % kMaxMembers + 1);
  layout->push_back(count);
  size_t used = 2;
  for (int i = 0; i < count; ++i) {
    const size_t n = ReadLayout(data + used, size - used, depth + 1, layout);
    if (n == 0) layout->push_back(kU8);
    used += n;
  }
  return used;
}

std::unique_ptr<Built> Build(const Layout& layout, size_t* at) {
  std::unique_ptr<Built> built(new Built);
  const uint8_t kind = layout[(*at)++];
  if (kind != kStruct) {
    built->element = NewLeaf(kind);
    return built;
  }
  YMsgStructClass* record = new YMsgStructClass();
  built->element.reset(record);
  const uint8_t count = layout[(*at)++];
  for (int i = 0; i < count; ++i) {
    built->members.push_back(Build(layout, at));
    FUZZ_CHECK(record->AddMember(built->members.back()->element.get()) == 1);
  }
  return built;
}

std::unique_ptr<Built> Build(const Layout& layout) {
  size_t at = 0;
  return Build(layout, &at);
}

bool Has(const Layout& layout, uint8_t kind) {
  for (size_t i = 0; i < layout.size(); ++i) {
    if (layout[i] == kind) return true;
    if (layout[i] == kStruct) ++i;  // skip the count
  }
  return false;
}

// The element's encoding, copied, or empty when it has none.
std::vector<uint8_t> Encoding(YMsgClass& e) {
  const uint8_t* m = e.Message();
  if (!m) return {};
  return std::vector<uint8_t>(m, m + e.GetLength());
}

// Touches every byte a getter answers, so that the sanitizer sees a reach past the end.
unsigned Sum(const uint8_t* p, size_t n) {
  unsigned s = 0;
  for (size_t i = 0; i < n; ++i) s += p[i];
  return s;
}

volatile unsigned g_sink;

void UseValue(YMsgClass& e) {
  if (auto* dyn = dynamic_cast<YMsgDynValueC*>(&e)) {
    const std::vector<uint8_t> before = Encoding(e);
    g_sink = dyn->GetInt();
    if (const char* text = dyn->GetString())
      g_sink = Sum(reinterpret_cast<const uint8_t*>(text), strlen(text));
    uint8_t* data = nullptr;
    int size = 0;
    if (dyn->ToBuffer(&data, &size)) {
      FUZZ_CHECK(size >= 0);
      g_sink = Sum(data, size_t(size));
    }
    g_sink = dyn->IsInt() + dyn->IsString() + dyn->IsBytes();
    FUZZ_CHECK(Encoding(e) == before);  // the getters read the value, they do not change it
    YMsgDynValueC copy(*dyn);
    FUZZ_CHECK(Encoding(copy) == before);
  } else if (auto* array = dynamic_cast<YMsgByteArrayClass*>(&e)) {
    uint8_t* data = nullptr;
    int size = 0;
    array->GetData(&data, &size);
    FUZZ_CHECK(size >= 0 && size <= array->DataSize() + 2);
    g_sink = Sum(data, size_t(size));
  }
}

// One Decode over every byte.
void CheckDecode(const Layout& layout, const uint8_t* bytes, int n, Built* a, int decoded) {
  const bool isStruct = layout[0] == kStruct;
  if (!decoded) {
    FUZZ_CHECK(a->element->GetMissing() > 0 || a->element->GetMissing() == -1);
    if (!isStruct) {
      std::unique_ptr<Built> fresh = Build(layout);
      FUZZ_CHECK(Encoding(*a->element) == Encoding(*fresh->element));
    }
    return;
  }
  YMsgClass& e = *a->element;
  const int length = e.GetLength();
  FUZZ_CHECK(length <= n);
  const std::vector<uint8_t> encoding = Encoding(e);
  FUZZ_CHECK(!encoding.empty());
  // A prefixed text keeps what stands before a NUL among its characters, so it may encode shorter.
  if (!Has(layout, kString) && !Has(layout, kStringLE))
    FUZZ_CHECK(memcmp(encoding.data(), bytes, size_t(length)) == 0);
  FUZZ_CHECK(e.ToString().Length() == 3 * length - 1);

  std::unique_ptr<Built> again = Build(layout);
  FUZZ_CHECK(again->element->Decode(encoding.data(), length) == 1);
  FUZZ_CHECK(Encoding(*again->element) == encoding);
  // With the length unknown a structure hands its members -1 less their offset, with which a
  // NUL-terminated text finds nothing; everything else reads what it read before.
  if (!isStruct || !Has(layout, kCString)) {
    std::unique_ptr<Built> unknown = Build(layout);
    FUZZ_CHECK(unknown->element->Decode(bytes, -1) == 1);
    FUZZ_CHECK(Encoding(*unknown->element) == encoding);
  }

  if (isStruct) {
    std::unique_ptr<Built> twin = Build(layout);
    static_cast<YMsgStructClass*>(twin->element.get())->CopyFrom(*static_cast<YMsgStructClass*>(&e));
    FUZZ_CHECK(Encoding(*twin->element) == encoding);
  }
  UseValue(e);
}

// The reader's loop with Decode, for an element that is not a structure.
void CheckLeafLoop(const Layout& layout, const uint8_t* bytes, int n, Built* a, int decoded) {
  int have = 0;
  for (;;) {
    std::unique_ptr<Built> x = Build(layout);
    if (x->element->Decode(bytes, have)) {
      FUZZ_CHECK(decoded == 1);
      FUZZ_CHECK(Encoding(*x->element) == Encoding(*a->element));
      std::unique_ptr<Built> shorter = Build(layout);
      FUZZ_CHECK(have == 0 || shorter->element->Decode(bytes, have - 1) == 0);
      return;
    }
    const int missing = x->element->GetMissing();
    if (missing <= 0) {
      FUZZ_CHECK(decoded == 0);
      return;
    }
    if (missing > n - have) {
      FUZZ_CHECK(decoded == 0 && a->element->GetMissing() > 0);
      return;
    }
    have += missing;
  }
}

// The reader's loop with DecodeFrom over a buffer that starts with a few bytes.
void CheckStructLoop(const Layout& layout, const uint8_t* bytes, int n, Built* a, int decoded,
                     int first) {
  std::unique_ptr<Built> x = Build(layout);
  YMsgStructClass& record = *static_cast<YMsgStructClass*>(x->element.get());
  YBufferC buffer(unsigned(n) + 1, 1, 256, YBufferC::kQuiet);
  FUZZ_CHECK(buffer.Write(bytes, unsigned(first), 0) == unsigned(first));
  const bool flat = !Has(Layout(layout.begin() + 2, layout.end()), kStruct);
  for (;;) {
    const int asked = record.DecodeFrom(&buffer);
    const int have = int(buffer.Used());
    if (asked == 0) {
      FUZZ_CHECK(decoded == 1);
      FUZZ_CHECK(Encoding(record) == Encoding(*a->element));
      FUZZ_CHECK(record.DecodeFrom(&buffer) == 0);
      std::unique_ptr<Built> block = Build(layout);
      FUZZ_CHECK(block->element->Decode(bytes, have) == 1);
      if (flat && first < have) {
        std::unique_ptr<Built> shorter = Build(layout);
        YMsgStructClass& less = *static_cast<YMsgStructClass*>(shorter->element.get());
        FUZZ_CHECK(less.DecodeFromBytes(bytes, have - 1) > 0);
      }
      return;
    }
    // A nested structure's Decode reads the members behind one that lacked bytes from that
    // member's bytes, so its count may overshoot, or a length read there may look malformed:
    // only a structure of leaves promises its -1 and its counts.
    if (asked < 0) {
      if (flat) FUZZ_CHECK(decoded == 0);
      return;
    }
    if (asked > n - have) {
      if (flat) FUZZ_CHECK(decoded == 0);
      return;
    }
    FUZZ_CHECK(buffer.Write(bytes + have, unsigned(asked), 0) == unsigned(asked));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Layout layout;
  size_t used = ReadLayout(data, size, 0, &layout);
  if (layout.empty() || used >= size) return 0;
  const uint8_t control = data[used++];
  const int n = int(size - used);
  // A block of exactly the bytes, so that a read one past them is seen.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(n)]);
  memcpy(bytes.get(), data + used, size_t(n));

  std::unique_ptr<Built> a = Build(layout);
  const int decoded = a->element->Decode(bytes.get(), n);
  FUZZ_CHECK(decoded == 0 || decoded == 1);
  CheckDecode(layout, bytes.get(), n, a.get(), decoded);
  if (layout[0] == kStruct)
    CheckStructLoop(layout, bytes.get(), n, a.get(), decoded, control % 8 < n ? control % 8 : n);
  else
    CheckLeafLoop(layout, bytes.get(), n, a.get(), decoded);
  return 0;
}
