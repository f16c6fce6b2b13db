/*
 * Keeps options as records in a list and runs the argument vector through a state machine that
 * fills their targets or calls member functions. A command line given as one text is first split
 * into words, and a vector pointing into them is built, so both constructors feed the same Parse.
 * Every registration method ends in AddOne; those that declare a short form first go through
 * MakeAbbreviation and answer with UsageText. Options must be registered before Parse, which looks
 * them up with FindOption and hands their values to Apply.
 */
#include "cmdline.h"

#include "cmdline_text.h"

#include <cstring>
#include <new>

namespace {

bool IsNameSeparator(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// A quote opens a quoted word only where a word starts; inside a plain word it is an ordinary
// character. The closing quote ends the word at once, so "ab"cd gives two words, ab and cd. An
// unclosed quote runs to the end of the text, and a null text gives no words.
YSparseArrayC<YStringC> SplitCommandLine(const char* text) {
  enum { BETWEEN, PLAIN, QUOTED } state = BETWEEN;
  YSparseArrayC<YStringC> words;
  YStringC* word = nullptr;
  int index = -1;
  for (const char* p = text ? text : ""; *p; ++p) {
    const char c = *p;
    switch (state) {
      case BETWEEN:
        if (c == ' ') break;
        // The entry is claimed before any character is stored, so "" still takes an index of its
        // own.
        word = words.At(++index);
        if (c == '"') {
          state = QUOTED;
        } else {
          state = PLAIN;
          if (word) *word += c;
        }
        break;
      case PLAIN:
        if (c == ' ') state = BETWEEN;
        else if (word) *word += c;
        break;
      case QUOTED:
        if (c == '"') state = BETWEEN;
        else if (word) *word += c;
        break;
    }
  }
  return words;
}

YCmdLineC::YCmdLineC(int argc, char** argv)
    : m_argc(argc), m_argv(argv), m_ownsVector(false), m_position(0), m_item(0),
      m_intInProgress(nullptr), m_textInProgress(nullptr), m_stop(false), m_nextIndex(0),
      m_valueMissing(false) {}

YCmdLineC::YCmdLineC(const char* text)
    : m_words(SplitCommandLine(text)), m_argc(0), m_argv(nullptr), m_ownsVector(false),
      m_position(0), m_item(0), m_intInProgress(nullptr), m_textInProgress(nullptr),
      m_stop(false), m_nextIndex(0), m_valueMissing(false) {
  // The text -n 5 gives {"dummy arg", "-n", "5", ""} with m_argc 3; the closing empty text is not
  // counted. The entries point into m_words, which must stay unchanged while the vector is in use.
  // If the allocation fails, m_argv stays null and Parse answers NO_ARGUMENT.
  const int words = m_words.Highest() + 1;
  const char** vector = new (std::nothrow) const char*[words + 2];
  if (!vector) return;
  vector[0] = "dummy arg";
  for (int i = 0; i < words; ++i) vector[i + 1] = m_words.Get(i)->Text();
  vector[words + 1] = "";
  m_argv = vector;
  m_argc = words + 1;
  m_ownsVector = true;
}

YCmdLineC::~YCmdLineC() {
  if (m_ownsVector) delete[] m_argv;
  FreeOptions();
}

int YCmdLineC::OnArgument(const char* text, int) {
  // Each text goes to the front, so the extra arguments are listed newest first.
  m_extra.PushFront(YStringC(text));
  return OK;
}

void YCmdLineC::Stop() { m_stop = true; }

// ---- registration

int YCmdLineC::AddOne(const Option& model, const char* name, int length) {
  // A failed allocation leaves the count as it was, which is how AddIntCallbackName and
  // AddStringCallbackName notice it. Names are cut to 255 bytes.
  Option* option = new (std::nothrow) Option(model);
  if (!option) return m_options.Count();
  if (length > kNameSize - 1) length = kNameSize - 1;
  memcpy(option->name, name, length);
  option->name[length] = '\0';
  if (!m_options.PushFront(option)) delete option;
  return m_options.Count();
}

int YCmdLineC::AddNames(const Option& model, std::initializer_list<const char*> names) {
  for (const char* text : names) {
    // The first null or empty text ends the list; names behind it are not registered.
    if (!text || !*text) break;
    for (const char* p = text; *p;) {
      while (IsNameSeparator(*p)) ++p;
      const char* start = p;
      while (*p && !IsNameSeparator(*p)) ++p;
      if (p > start) AddOne(model, start, static_cast<int>(p - start));
    }
  }
  return m_options.Count();
}

int YCmdLineC::AddFlag(int* target, std::initializer_list<const char*> names) {
  return AddFlagDefault(0, target, names);
}

// The target gets its default here, not in Parse. Meeting the option later stores 1 if the default
// was 0, and 0 for any other default.
int YCmdLineC::AddFlagDefault(int value, int* target, std::initializer_list<const char*> names) {
  *target = value;
  return AddNames({{}, value == 0 ? FLAG : FLAG_OFF, target, 0, nullptr, nullptr}, names);
}

int YCmdLineC::AddInt(int* target, std::initializer_list<const char*> names) {
  return AddNames({{}, INTEGER, target, 0, nullptr, nullptr}, names);
}

int YCmdLineC::AddString(char* target, int capacity, std::initializer_list<const char*> names) {
  return AddNames({{}, TEXT, target, capacity, nullptr, nullptr}, names);
}

int YCmdLineC::AddIntCallback(IntCallbackT callback, std::initializer_list<const char*> names) {
  return AddNames({{}, INT_CALLBACK, nullptr, 0, callback, nullptr}, names);
}

int YCmdLineC::AddStringCallback(StringCallbackT callback,
                                 std::initializer_list<const char*> names) {
  return AddNames({{}, TEXT_CALLBACK, nullptr, 0, nullptr, callback}, names);
}

int YCmdLineC::AddIntCallbackName(IntCallbackT callback, const char* name) {
  const int before = m_options.Count();
  const int after =
      AddOne({{}, INT_CALLBACK, nullptr, 0, callback, nullptr}, name, static_cast<int>(strlen(name)));
  return after > before ? after : 0;
}

int YCmdLineC::AddStringCallbackName(StringCallbackT callback, const char* name) {
  const int before = m_options.Count();
  const int after = AddOne({{}, TEXT_CALLBACK, nullptr, 0, nullptr, callback}, name,
                           static_cast<int>(strlen(name)));
  return after > before ? after : 0;
}

// Deleting an item leaves its node intact, so link can still be read; Clear then drops the nodes
// with their stale pointers. The short forms stay taken.
void YCmdLineC::FreeOptions() {
  for (YListC<Option*>::Node* node = m_options.Newest(); node; node = node->link)
    delete node->item;
  m_options.Clear();
}

// ---- short forms

bool YCmdLineC::IsTaken(const YStringC& form) {
  for (YListC<YStringC>::Node* node = m_shortForms.Newest(); node; node = node->link)
    if (node->item == form) return true;
  return false;
}

// Tries the first letter, then that letter with each later one, then the first two letters, and so
// on: for "record" r, re, rc, ro, rr, rd, then rec. Only forms made here count as taken, not names
// given straight to AddFlag and the like. A one-letter name gets no short form.
YStringC YCmdLineC::MakeAbbreviation(const char* name) {
  // The dash belongs to the registered name: Parse consumes the first dash of --record and looks
  // up -record.
  YStringC names = YStringC("-") + name + " ";
  const int n = static_cast<int>(strlen(name));
  YStringC taken;
  bool found = false;
  for (int i = 1; i < n && !found; ++i) {
    YStringC candidate(name, 0, i);
    if (!IsTaken(candidate)) {
      taken = candidate;
      found = true;
      break;
    }
    for (int j = i; j < n && !found; ++j) {
      YStringC longer = candidate + name[j];
      if (!IsTaken(longer)) {
        taken = longer;
        found = true;
      }
    }
  }
  if (found) {
    m_shortForms.PushFront(taken);
    names += " ";
    names += taken;
  }
  return names;
}

YStringC YCmdLineC::UsageText(const YStringC& names) {
  YStringC usage;
  const char* p = names.Text();
  while (*p) {
    while (*p == ' ') ++p;
    const char* start = p;
    while (*p && *p != ' ') ++p;
    if (p > start) {
      usage += " -";
      usage += YStringC(start, 0, static_cast<int>(p - start));
    }
  }
  return usage;
}

YStringC YCmdLineC::FlagOption(int* target, const char* name, int value) {
  const YStringC names = MakeAbbreviation(name);
  AddFlagDefault(value, target, {names.Text()});
  return UsageText(names);
}

YStringC YCmdLineC::IntOption(int* target, const char* name) {
  const YStringC names = MakeAbbreviation(name);
  AddInt(target, {names.Text()});
  return UsageText(names);
}

YStringC YCmdLineC::StringOption(char* target, int capacity, const char* name) {
  const YStringC names = MakeAbbreviation(name);
  AddString(target, capacity, {names.Text()});
  return UsageText(names);
}

YStringC YCmdLineC::IntCallbackOption(IntCallbackT callback, const char* name) {
  const YStringC names = MakeAbbreviation(name);
  AddIntCallback(callback, {names.Text()});
  return UsageText(names);
}

YStringC YCmdLineC::StringCallbackOption(StringCallbackT callback, const char* name) {
  const YStringC names = MakeAbbreviation(name);
  AddStringCallback(callback, {names.Text()});
  return UsageText(names);
}

// ---- parsing

// The longest name that begins the text wins; among equal ones the newest registration.
YCmdLineC::Option* YCmdLineC::FindOption(const char* text, int* score) {
  Option* best = nullptr;
  *score = 0;
  for (YListC<Option*>::Node* node = m_options.Newest(); node; node = node->link) {
    // The name need not end where a word ends: with n registered, n5 scores 1 and Parse goes on at
    // the 5.
    const int s = PrefixLength(node->item->name, text);
    if (s > *score) {
      *score = s;
      best = node->item;
    }
  }
  return best;
}

int YCmdLineC::Apply(const Option& option, const char* value) {
  int number = 0;
  switch (option.kind) {
    case TEXT: {
      // A capacity of 8 takes at most 7 bytes plus the terminator; a refused text leaves the
      // target untouched.
      const size_t length = strlen(value);
      if (option.capacity < 1 || length > static_cast<size_t>(option.capacity - 1))
        return UNEXPECTED_STRING;
      memcpy(option.target, value, length + 1);
      return OK;
    }
    case INTEGER: {
      if (!IsIntegerText(value)) return NOT_INTEGER;
      const IntTextT converted = IntTextValue(value, &number);
      if (converted == INT_TEXT_OUT_OF_RANGE) return NOT_INTEGER;
      if (converted == INT_TEXT_OK) *static_cast<int*>(option.target) = number;
      return OK;  // a sign alone keeps the old value
    }
    case TEXT_CALLBACK: {
      m_textInProgress = option.textCallback;
      const int result = (this->*m_textInProgress)(value, m_item);
      m_textInProgress = nullptr;
      return result;
    }
    case INT_CALLBACK: {
      // Unlike INTEGER, a sign alone still has an effect here: the callback runs with number at
      // its initial 0.
      if (!IsIntegerText(value)) return NOT_INTEGER;
      if (IntTextValue(value, &number) == INT_TEXT_OUT_OF_RANGE) return NOT_INTEGER;
      m_intInProgress = option.intCallback;
      const int result = (this->*m_intInProgress)(number, m_item);
      m_intInProgress = nullptr;
      return result;
    }
    default:
      return OK;
  }
}

// Each pass runs one state. For -n 5 file, with n an integer option, OPTION_NAME matches n as item
// 1, VALUE takes 5 from the next argument, APPLY stores it, and PLAIN passes file on as item 2.
// Targets are not reset between calls.
int YCmdLineC::Parse() {
  m_extra.Clear();
  m_position = 0;
  m_item = 0;
  m_stop = false;
  m_valueMissing = false;
  int result = OK;
  if (!m_argv || m_argc < 2 || !m_argv[1]) return NO_ARGUMENT;

  enum { BETWEEN, ITEM_START, OPTION_NAME, VALUE, PLAIN, APPLY } state = BETWEEN;
  int index = 1;
  Option* option = nullptr;
  const char* value = nullptr;
  for (;;) {
    if (result != OK || m_stop) break;
    // VALUE has already stepped past its argument, perhaps beyond the last one, so APPLY must run
    // regardless. In the other states, running out of arguments or standing on an empty one ends
    // the loop.
    if (state != APPLY && (index >= m_argc || m_argv[index][m_position] == '\0')) break;
    const char* arg = index < m_argc ? m_argv[index] : "";
    const char c = arg[m_position];
    switch (state) {
      case BETWEEN:
        if (c == ' ') ++m_position;
        else state = ITEM_START;
        break;
      case ITEM_START:
        if (c == '-') {
          ++m_position;
          state = OPTION_NAME;
        } else {
          ++m_item;
          state = PLAIN;
        }
        break;
      case OPTION_NAME: {
        int score = 0;
        option = c == ' ' ? nullptr : FindOption(arg + m_position, &score);
        if (!option) {
          // The position stays on the unknown name, so NextIndex gives the argument that holds it.
          result = UNKNOWN_PARAMETER;
          break;
        }
        m_position += score;
        ++m_item;
        if (option->kind == FLAG || option->kind == FLAG_OFF) {
          *static_cast<int*>(option->target) = option->kind == FLAG ? 1 : 0;
          // The position may still be inside the argument, so -r-v can set two flags.
          state = BETWEEN;
        } else {
          state = VALUE;
        }
        break;
      }
      case VALUE:
        // The value is the rest of this argument (-n5) or, if the name ended it, the whole next
        // one, even with a dash in front: -n -5 gives -5.
        value = arg + m_position;
        m_position += static_cast<int>(strlen(value));
        state = APPLY;
        break;
      case PLAIN:
        m_current = arg;
        // The handler gets the argument from its first byte, including blanks that BETWEEN
        // skipped.
        result = OnArgument(arg, m_item);
        m_position = static_cast<int>(strlen(arg));
        state = BETWEEN;
        break;
      case APPLY:
        result = Apply(*option, value);
        state = BETWEEN;
        break;
    }
    // The state survives the move to the next argument, which is how a pending VALUE finds its
    // text there.
    if (index < m_argc && m_argv[index][m_position] == '\0') {
      ++index;
      m_position = 0;
    }
  }
  m_nextIndex = index;
  m_valueMissing = state == VALUE;
  return result;
}

const char* YCmdLineC::ResultText(int code) {
  // Indexed by ResultT, so the order must follow the enum; a callback's own code above USER_ERROR
  // reads "UNKNOWN".
  static const char* const kTexts[] = {"OK",          "Unexpected string", "Parameter is not integer",
                                       "No argument", "Unknown parameter", "User error"};
  return code >= 0 && code <= USER_ERROR ? kTexts[code] : "UNKNOWN";
}
