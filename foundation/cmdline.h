// YCmdLineC: the command-line option parser of both programs. A subclass declares its options
// (flags, integers, texts, and options whose value goes to a member-function callback), then calls
// Parse once. Each option answers to its full name after two dashes ("--record") and to a short
// form after one ("-r"), unique among the short forms declared before it.
#pragma once

#include "sparse_array.h"
#include "ylist.h"
#include "ystring.h"

#include <initializer_list>

// The words of one command-line text at indices 0, 1, 2, ...: blanks (spaces only) separate words,
// double quotes enclose words that hold blanks; "" is an empty word.
YSparseArrayC<YStringC> SplitCommandLine(const char* text);

class YCmdLineC {
public:
  enum ResultT {
    OK = 0,
    UNEXPECTED_STRING = 1,
    NOT_INTEGER = 2,
    NO_ARGUMENT = 3,
    UNKNOWN_PARAMETER = 4,
    USER_ERROR = 5,
  };

  // Member functions of the subclass, called on the parser with the value and the item number.
  typedef int (YCmdLineC::*IntCallbackT)(int value, int item);
  typedef int (YCmdLineC::*StringCallbackT)(const char* value, int item);

  enum { kNameSize = 256 };

  // The caller's vector, kept and not owned; argument 0 is never parsed.
  YCmdLineC(int argc, char** argv);
  // Splits one command-line text; argument 0 becomes "dummy arg".
  explicit YCmdLineC(const char* text);
  virtual ~YCmdLineC();
  YCmdLineC(const YCmdLineC&) = delete;
  YCmdLineC& operator=(const YCmdLineC&) = delete;

  // The base keeps a plain argument among the extra arguments and answers 0.
  virtual int OnArgument(const char* text, int item);
  // Ends Parse before its next step; a callback calls it to end parsing after its own option.
  virtual void Stop();

  // Each text of names may hold several names separated by blanks or tabs; every name becomes an
  // option of the same kind and target. Each answers the number of options afterwards.
  int AddFlag(int* target, std::initializer_list<const char*> names);
  int AddFlagDefault(int value, int* target, std::initializer_list<const char*> names);
  int AddInt(int* target, std::initializer_list<const char*> names);
  // A value must fit the buffer's capacity with its terminator; a longer one is refused.
  int AddString(char* target, int capacity, std::initializer_list<const char*> names);
  int AddIntCallback(IntCallbackT callback, std::initializer_list<const char*> names);
  int AddStringCallback(StringCallbackT callback, std::initializer_list<const char*> names);
  // One name, not split; 0 when the record cannot be allocated.
  int AddIntCallbackName(IntCallbackT callback, const char* name);
  int AddStringCallbackName(StringCallbackT callback, const char* name);

  // Declarations with a short form: name has no dash. Each answers the option's usage text.
  YStringC FlagOption(int* target, const char* name, int value);
  YStringC IntOption(int* target, const char* name);
  YStringC StringOption(char* target, int capacity, const char* name);
  YStringC IntCallbackOption(IntCallbackT callback, const char* name);
  YStringC StringCallbackOption(StringCallbackT callback, const char* name);

  // "-name " plus, after a further blank, the short form when one is left: '-record  r'.
  YStringC MakeAbbreviation(const char* name);
  // ' --record -r' for '-record  r'.
  static YStringC UsageText(const YStringC& names);

  int Parse();
  // The argument index at which the last Parse left its loop (argc when it read them all).
  int NextIndex() const { return m_nextIndex; }
  // True when the last Parse ended on an option that takes a value and got none: the option
  // ended the last argument, or the argument after it was empty. Parse itself answers OK then.
  bool ValueMissing() const { return m_valueMissing; }
  void FreeOptions();
  static const char* ResultText(int code);

  int ArgCount() const { return m_argc; }
  const char* Arg(int i) const { return i >= 0 && i < m_argc && m_argv ? m_argv[i] : nullptr; }
  int OptionCount() const { return m_options.Count(); }
  YListC<YStringC>& ExtraArguments() { return m_extra; }
  const YStringC& CurrentArgument() const { return m_current; }

private:
  enum KindT { FLAG = 0, INTEGER = 1, TEXT = 2, INT_CALLBACK = 5, TEXT_CALLBACK = 6, FLAG_OFF = 8 };

  struct Option {
    char name[kNameSize];
    int kind;
    void* target;
    int capacity;
    IntCallbackT intCallback;
    StringCallbackT textCallback;
  };

  int AddNames(const Option& model, std::initializer_list<const char*> names);
  int AddOne(const Option& model, const char* name, int length);
  Option* FindOption(const char* text, int* score);
  int Apply(const Option& option, const char* value);
  bool IsTaken(const YStringC& form);

  YListC<YStringC> m_shortForms;
  YListC<Option*> m_options;
  YSparseArrayC<YStringC> m_words;
  int m_argc;
  const char* const* m_argv;
  bool m_ownsVector;
  int m_position;
  int m_item;
  YStringC m_current;
  IntCallbackT m_intInProgress;
  StringCallbackT m_textInProgress;
  bool m_stop;
  int m_nextIndex;
  bool m_valueMissing;
  YListC<YStringC> m_extra;
};
