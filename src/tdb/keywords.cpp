#include "tdb/keywords.hpp"

#include <algorithm>

namespace alloy::tdb::detail {

namespace {

constexpr Keyword COMMANDS[] = {
    {"ELEMENT", Command::element},
    {"SPECIES", Command::species},
    {"FUNCTION", Command::function},
    {"PHASE", Command::phase},
    {"CONSTITUENT", Command::constituent},
    {"PARAMETER", Command::parameter},
    {"TYPE_DEFINITION", Command::type_definition},
    {"TEMPERATURE_LIMITS", Command::temperature_limits},
    {"DEFINE_SYSTEM_DEFAULT", Command::ignored},
    {"DEFAULT_COMMAND", Command::ignored},
    {"VERSION_DATE", Command::ignored},
    {"ZERO_VOLUME_SPECIES", Command::ignored},
    {"REFERENCE_FILE", Command::ignored},
    {"DATABASE_INFO", Command::ignored_free_text},
    {"LIST_OF_REFERENCES", Command::ignored_free_text},
    {"ADD_REFERENCES", Command::ignored_free_text},
    {"ASSESSED_SYSTEMS", Command::ignored_free_text},
};

// Commands whose start, at the beginning of a line inside another command,
// means that command lost its '!'.
bool starts_structural_command(std::string_view word) {
  if (word.size() < 3) return false;
  const std::vector<const Keyword*> found = matching_commands(word);
  if (found.size() != 1) return false;
  switch (found[0]->command) {
    case Command::element:
    case Command::species:
    case Command::function:
    case Command::phase:
    case Command::constituent:
    case Command::parameter:
    case Command::type_definition: return true;
    default: return false;
  }
}

}  // namespace

bool abbreviates(std::string_view word, std::string_view keyword) {
  if (word.empty()) return false;
  std::size_t w = 0, k = 0;
  for (;;) {
    const std::size_t w_end = std::min(word.find('_', w), word.size());
    const std::size_t k_end = std::min(keyword.find('_', k), keyword.size());
    const std::size_t w_len = w_end - w;
    if (w_len == 0 || w_len > k_end - k) return false;
    for (std::size_t i = 0; i < w_len; ++i) {
      if (upper(word[w + i]) != keyword[k + i]) return false;
    }
    if (w_end == word.size()) return true;
    if (k_end == keyword.size()) return false;
    w = w_end + 1;
    k = k_end + 1;
  }
}

std::vector<const Keyword*> matching_commands(std::string_view written) {
  // Another dialect joins the parts of a command word with hyphens
  // (TYPE-DEF, TEMP-LIM).
  std::string word(written);
  for (char& c : word) {
    if (c == '-') c = '_';
  }
  std::vector<const Keyword*> found;
  for (const Keyword& k : COMMANDS) {
    if (upper_string(word) == k.name) return {&k};
    if (abbreviates(word, k.name)) found.push_back(&k);
  }
  return found;
}

bool find_swallowed_command(const RawCommand& command, std::string_view& word, int& line) {
  const std::string_view text = command.text;
  line = command.line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ++line;
    std::size_t j = i + 1;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r')) ++j;
    std::size_t k = j;
    while (k < text.size() && (is_letter(text[k]) || text[k] == '_' || text[k] == '-')) ++k;
    if (k > j && (k == text.size() || is_blank(text[k])) && starts_structural_command(text.substr(j, k - j))) {
      word = text.substr(j, k - j);
      return true;
    }
  }
  return false;
}

}  // namespace alloy::tdb::detail
