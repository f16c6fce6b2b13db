// An independent model of the option parser, written from the parser's rules alone and sharing
// no code with it: the splitting of one command-line text, the short forms, and Parse with its
// states. Tests run the real parser and this model over the same argument vectors and compare
// every value, callback, plain argument, result and next index.
#pragma once

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace cmdref {

enum Kind { FLAG = 0, INTEGER = 1, TEXT = 2, INT_CALLBACK = 5, TEXT_CALLBACK = 6, FLAG_OFF = 8 };

inline std::vector<std::string> Split(const std::string& text) {
  enum { BETWEEN, PLAIN, QUOTED } state = BETWEEN;
  std::vector<std::string> words;
  for (char c : text) {
    if (state == BETWEEN) {
      if (c == ' ') continue;
      words.emplace_back();
      if (c == '"') {
        state = QUOTED;
      } else {
        words.back() += c;
        state = PLAIN;
      }
    } else if (state == PLAIN) {
      if (c == ' ') state = BETWEEN;
      else words.back() += c;
    } else {
      if (c == '"') state = BETWEEN;
      else words.back() += c;
    }
  }
  return words;
}

inline bool IsInteger(const std::string& text) {
  if (text.empty()) return false;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return false;
  const char first = text[i];
  if (!(first >= '0' && first <= '9') && first != '+' && first != '-') return false;
  for (++i; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// For a text that passed IsInteger: 0 with *value set, 1 for a sign without digits, 2 outside int.
inline int IntegerValue(const std::string& text, int* value) {
  size_t i = text.find_first_not_of(' ');
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i == text.size()) return 1;
  long long n = 0;
  for (; i < text.size(); ++i) {
    n = n * 10 + (text[i] - '0');
    if (n > 1LL + INT_MAX) return 2;
  }
  if (negative) n = -n;
  if (n < INT_MIN || n > INT_MAX) return 2;
  *value = static_cast<int>(n);
  return 0;
}

struct Option {
  std::string name;  // full names carry one leading dash
  int kind;
  int slot;  // int slot for flags and integers, callback letter index for callbacks
};

class Model {
public:
  // Answers of callbacks and of plain arguments, and whether a callback stops the parse.
  std::function<int(char letter, const std::string& value, int item, bool* stop)> onText;
  std::function<int(char letter, int value, int item)> onInt;
  std::function<int(const std::string& text, int item)> onArgument;

  std::vector<Option> options;  // newest first
  std::vector<std::string> shortForms;
  std::vector<int> ints;
  std::string text;  // the one text option's buffer
  size_t textCapacity = 0;
  std::vector<std::string> events;
  int next = -1;
  bool valueMissing = false;  // the parse ended on an option still waiting for its value

  // '-record  r' for record, by the short-form rules.
  std::string Names(const std::string& name) {
    std::string names = "-" + name + " ";
    const size_t n = name.size();
    std::string taken;
    for (size_t i = 1; i < n && taken.empty(); ++i) {
      const std::string head = name.substr(0, i);
      if (!IsTaken(head)) {
        taken = head;
        break;
      }
      for (size_t j = i; j < n; ++j) {
        const std::string candidate = head + name[j];
        if (!IsTaken(candidate)) {
          taken = candidate;
          break;
        }
      }
    }
    if (!taken.empty()) {
      shortForms.push_back(taken);
      names += " " + taken;
    }
    return names;
  }

  // Registers every name of the names text, newest first; answers the names text.
  std::string Declare(const std::string& name, int kind, int slot) {
    const std::string names = Names(name);
    size_t p = 0;
    while (p < names.size()) {
      while (p < names.size() && (names[p] == ' ' || names[p] == '\t')) ++p;
      const size_t start = p;
      while (p < names.size() && names[p] != ' ' && names[p] != '\t') ++p;
      if (p > start) options.insert(options.begin(), {names.substr(start, p - start), kind, slot});
    }
    return names;
  }

  int Parse(const std::vector<std::string>& argv) {
    events.clear();
    valueMissing = false;
    if (argv.size() < 2) return 3;
    const size_t argc = argv.size();
    enum { BETWEEN, ITEM_START, OPTION_NAME, VALUE, PLAIN, APPLY } state = BETWEEN;
    size_t index = 1, pos = 0;
    int result = 0, item = 0;
    bool stop = false;
    const Option* option = nullptr;
    std::string value;
    for (;;) {
      if (result != 0 || stop) break;
      if (state != APPLY && (index >= argc || pos >= argv[index].size())) break;
      const std::string arg = index < argc ? argv[index] : std::string();
      const char c = pos < arg.size() ? arg[pos] : '\0';
      switch (state) {
        case BETWEEN:
          if (c == ' ') ++pos;
          else state = ITEM_START;
          break;
        case ITEM_START:
          if (c == '-') {
            ++pos;
            state = OPTION_NAME;
          } else {
            ++item;
            state = PLAIN;
          }
          break;
        case OPTION_NAME: {
          option = nullptr;
          size_t best = 0;
          if (c != ' ') {
            const std::string rest = arg.substr(pos);
            for (const Option& o : options) {
              const std::string name = o.name.substr(0, 255);
              if (!name.empty() && rest.compare(0, name.size(), name) == 0 && name.size() > best) {
                best = name.size();
                option = &o;
              }
            }
          }
          if (!option) {
            result = 4;
            break;
          }
          pos += best;
          ++item;
          if (option->kind == FLAG || option->kind == FLAG_OFF) {
            ints[option->slot] = option->kind == FLAG ? 1 : 0;
            state = BETWEEN;
          } else {
            state = VALUE;
          }
          break;
        }
        case VALUE:
          value = arg.substr(pos);
          pos = arg.size();
          state = APPLY;
          break;
        case PLAIN:
          events.push_back("arg " + arg + " @" + std::to_string(item));
          result = onArgument(arg, item);
          pos = arg.size();
          state = BETWEEN;
          break;
        case APPLY:
          result = Apply(*option, value, item, &stop);
          state = BETWEEN;
          break;
      }
      if (index < argc && pos >= argv[index].size()) {
        ++index;
        pos = 0;
      }
    }
    next = static_cast<int>(index);
    valueMissing = state == VALUE;
    return result;
  }

private:
  bool IsTaken(const std::string& form) const {
    for (const std::string& s : shortForms)
      if (s == form) return true;
    return false;
  }

  int Apply(const Option& o, const std::string& value, int item, bool* stop) {
    int n = 0;
    switch (o.kind) {
      case TEXT:
        // This parser refuses a value that its buffer cannot hold.
        if (value.size() + 1 > textCapacity) return 1;
        text = value;
        return 0;
      case INTEGER: {
        if (!IsInteger(value)) return 2;
        const int converted = IntegerValue(value, &n);
        if (converted == 2) return 2;
        if (converted == 0) ints[o.slot] = n;
        return 0;
      }
      case TEXT_CALLBACK: {
        const char letter = static_cast<char>('A' + o.slot);
        events.push_back(std::string(1, letter) + " " + value + " @" + std::to_string(item));
        return onText(letter, value, item, stop);
      }
      case INT_CALLBACK: {
        if (!IsInteger(value) || IntegerValue(value, &n) == 2) return 2;
        const char letter = static_cast<char>('A' + o.slot);
        events.push_back(std::string(1, letter) + " " + std::to_string(n) + " @" +
                         std::to_string(item));
        return onInt(letter, n, item);
      }
    }
    return 0;
  }
};

}  // namespace cmdref
