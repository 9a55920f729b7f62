#include "tdb/expression.hpp"

#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "tdb/text.hpp"

namespace alloy::tdb {

namespace {

using detail::is_digit;
using detail::is_letter;
using detail::upper_string;

bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }

// Parentheses and unary signs nest; deeper input is refused rather than
// risking the parser's own stack.
constexpr int MAX_NESTING = 48;

double c_strtod(const std::string& s) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(s.c_str(), nullptr, c_locale);
}

// Appends an instruction, keeping track of the stack depth.
void push(Expression& e, Instruction in) {
  e.code.push_back(in);
  switch (in.op) {
    case Op::constant:
    case Op::temperature:
    case Op::pressure:
    case Op::function: ++e.depth_now; break;
    case Op::add:
    case Op::subtract:
    case Op::multiply:
    case Op::divide:
    case Op::power_real: --e.depth_now; break;
    case Op::negate:
    case Op::power_integer:
    case Op::log:
    case Op::exp: break;
  }
  if (e.depth_now > e.stack_depth) e.stack_depth = e.depth_now;
}

void append(Expression& to, const Expression& from) {
  const int base_refs = static_cast<int>(to.references.size());
  for (Instruction in : from.code) {
    if (in.op == Op::function) in.index += base_refs;
    push(to, in);
  }
  for (const FunctionReference& r : from.references) to.references.push_back(r);
}

}  // namespace

double integer_power(double base, int n) {
  unsigned m = n < 0 ? static_cast<unsigned>(-(n + 1)) + 1u : static_cast<unsigned>(n);
  double result = 1.0;
  double b = base;
  while (m != 0) {
    if (m & 1u) result = result * b;
    m >>= 1u;
    if (m != 0) b = b * b;
  }
  return n < 0 ? 1.0 / result : result;
}

std::size_t scan_number(std::string_view text, std::size_t pos, double& value, bool& missing_e) {
  missing_e = false;
  std::size_t i = pos;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  std::size_t end = i;
  bool fortran = false;  // 1.0D-5, an exponent written with D
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    fortran = text[i] == 'D' || text[i] == 'd';
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exp_digits = 0;
    while (j < text.size() && is_digit(text[j])) ++j, ++exp_digits;
    if (exp_digits > 0) end = j;
    if (exp_digits == 0) fortran = false;
  } else if (i + 2 < text.size() && (text[i] == '+' || text[i] == '-') && text[i + 1] == '0' &&
             is_digit(text[i + 2])) {
    // 8.89059+01: a sign and a zero-led digit string straight after the
    // mantissa is an exponent that lost its E.  (A term such as +101.7 has a
    // digit other than 0 first; 1.5+0.5 has a point after the zero.)
    std::size_t j = i + 1;
    while (j < text.size() && is_digit(text[j])) ++j;
    if (j >= text.size() || (text[j] != '.' && text[j] != 'E' && text[j] != 'e')) missing_e = true;
  }
  std::string digits_text(text.substr(pos, end - pos));
  if (fortran) digits_text[i - pos] = 'E';
  value = c_strtod(digits_text);
  return end - pos;
}

void ExpressionParser::skip_blanks() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '\n') {
      ++line_;
    } else if (!(c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v')) {
      return;
    }
    ++pos_;
  }
}

bool ExpressionParser::fail(std::string reason) {
  if (failure_->reason.empty()) {
    failure_->line = line_;
    failure_->reason = std::move(reason);
  }
  return false;
}

bool ExpressionParser::parse(Expression& out, ParseFailure& failure) {
  failure_ = &failure;
  out = Expression{};
  skip_blanks();
  if (!sum(out, 0)) return false;
  skip_blanks();
  if (pos_ >= text_.size() || text_[pos_] != ';') {
    if (pos_ >= text_.size()) return fail("expression ends without ';'");
    return fail("unexpected '" + std::string(1, text_[pos_]) + "' in expression");
  }
  if (out.stack_depth > MAX_STACK) return fail("expression too long to evaluate");
  return true;
}

bool ExpressionParser::sum(Expression& e, int depth) {
  if (!term(e, depth)) return false;
  for (;;) {
    skip_blanks();
    if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) return true;
    const Op op = text_[pos_] == '+' ? Op::add : Op::subtract;
    ++pos_;
    if (!term(e, depth)) return false;
    push(e, {op, 0, 0.0});
  }
}

bool ExpressionParser::term(Expression& e, int depth) {
  if (!unary(e, depth)) return false;
  for (;;) {
    skip_blanks();
    if (pos_ >= text_.size()) return true;
    const char c = text_[pos_];
    if (c == '*' && !(pos_ + 1 < text_.size() && text_[pos_ + 1] == '*')) {
      ++pos_;
      if (!unary(e, depth)) return false;
      push(e, {Op::multiply, 0, 0.0});
    } else if (c == '/') {
      ++pos_;
      if (!unary(e, depth)) return false;
      push(e, {Op::divide, 0, 0.0});
    } else {
      return true;
    }
  }
}

bool ExpressionParser::unary(Expression& e, int depth) {
  if (depth > MAX_NESTING) return fail("expression nested too deeply");
  skip_blanks();
  if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) {
    const bool minus = text_[pos_] == '-';
    ++pos_;
    if (!unary(e, depth + 1)) return false;
    if (minus) {
      push(e, {Op::negate, 0, 0.0});
    }
    return true;
  }
  return power(e, depth);
}

bool ExpressionParser::power(Expression& e, int depth) {
  if (!primary(e, depth)) return false;
  skip_blanks();
  if (pos_ + 1 < text_.size() && text_[pos_] == '*' && text_[pos_ + 1] == '*') {
    pos_ += 2;
    Expression exponent;
    if (!unary(exponent, depth + 1)) return false;
    // A constant integer exponent (possibly negated) is applied by repeated
    // squaring; anything else through pow().
    double k = 0;
    bool constant = false;
    if (exponent.code.size() == 1 && exponent.code[0].op == Op::constant) {
      k = exponent.code[0].value;
      constant = true;
    } else if (exponent.code.size() == 2 && exponent.code[0].op == Op::constant &&
               exponent.code[1].op == Op::negate) {
      k = -exponent.code[0].value;
      constant = true;
    }
    if (constant && k == std::floor(k) && std::fabs(k) <= 1000) {
      push(e, {Op::power_integer, static_cast<int>(k), 0.0});
    } else {
      append(e, exponent);
      push(e, {Op::power_real, 0, 0.0});
    }
  }
  return true;
}

bool ExpressionParser::primary(Expression& e, int depth) {
  if (depth > MAX_NESTING) return fail("expression nested too deeply");
  skip_blanks();
  if (pos_ >= text_.size()) return fail("expression ends where a value is expected");
  const char c = text_[pos_];
  if (is_digit(c) || c == '.') {
    double value = 0;
    bool missing_e = false;
    const std::size_t n = scan_number(text_, pos_, value, missing_e);
    if (n == 0) return fail("'.' is not a number");
    if (missing_e) {
      std::size_t j = pos_ + n + 1;
      while (j < text_.size() && is_digit(text_[j])) ++j;
      return fail("number " + std::string(text_.substr(pos_, j - pos_)) +
                  " has an exponent without E (write " + std::string(text_.substr(pos_, n)) + "E" +
                  std::string(text_.substr(pos_ + n, j - pos_ - n)) + ")");
    }
    if (!std::isfinite(value)) return fail("number " + std::string(text_.substr(pos_, n)) + " is too large");
    pos_ += n;
    if (pos_ < text_.size() && (is_letter(text_[pos_]) || text_[pos_] == '_')) {
      return fail("unexpected '" + std::string(1, text_[pos_]) + "' after the number " +
                  std::string(text_.substr(pos_ - n, n)));
    }
    push(e, {Op::constant, 0, value});
    return true;
  }
  if (c == '(') {
    ++pos_;
    if (!sum(e, depth + 1)) return false;
    skip_blanks();
    if (pos_ >= text_.size() || text_[pos_] != ')') return fail("missing ')' in expression");
    ++pos_;
    return true;
  }
  if (is_letter(c) || c == '_') {
    const std::size_t start = pos_;
    const int name_line = line_;
    while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
    const std::string name = upper_string(text_.substr(start, pos_ - start));
    const bool hash = pos_ < text_.size() && text_[pos_] == '#';
    if (hash) ++pos_;
    std::size_t look = pos_;
    while (look < text_.size() && (text_[look] == ' ' || text_[look] == '\t')) ++look;
    const bool call = !hash && look < text_.size() && text_[look] == '(';
    if (call) {
      Op op;
      if (name == "LN" || name == "LOG") {
        op = Op::log;
      } else if (name == "EXP") {
        op = Op::exp;
      } else {
        return fail("unknown operation " + name + "(...)");
      }
      pos_ = look + 1;
      if (!sum(e, depth + 1)) return false;
      skip_blanks();
      if (pos_ >= text_.size() || text_[pos_] != ')') return fail("missing ')' after " + name + "(");
      ++pos_;
      push(e, {op, 0, 0.0});
      return true;
    }
    if (!hash && name == "T") {
      push(e, {Op::temperature, 0, 0.0});
      return true;
    }
    if (!hash && name == "P") {
      push(e, {Op::pressure, 0, 0.0});
      return true;
    }
    e.references.push_back({name, name_line});
    push(e, {Op::function, static_cast<int>(e.references.size()) - 1, 0.0});
    return true;
  }
  if (c == ';') return fail("expression ends where a value is expected");
  if (c == '!') return fail("command ends inside an expression");
  return fail("unexpected '" + std::string(1, c) + "' in expression");
}

double evaluate(const Expression& e, double t, const double* function_values) {
  double stack[MAX_STACK + 1];
  int top = -1;
  for (const Instruction& in : e.code) {
    switch (in.op) {
      case Op::constant: stack[++top] = in.value; break;
      case Op::temperature: stack[++top] = t; break;
      case Op::pressure: stack[++top] = PRESSURE; break;
      case Op::function: stack[++top] = function_values[in.index]; break;
      case Op::add: --top; stack[top] = stack[top] + stack[top + 1]; break;
      case Op::subtract: --top; stack[top] = stack[top] - stack[top + 1]; break;
      case Op::multiply: --top; stack[top] = stack[top] * stack[top + 1]; break;
      case Op::divide: --top; stack[top] = stack[top] / stack[top + 1]; break;
      case Op::negate: stack[top] = -stack[top]; break;
      case Op::power_integer: stack[top] = integer_power(stack[top], in.index); break;
      case Op::power_real: --top; stack[top] = std::pow(stack[top], stack[top + 1]); break;
      case Op::log: stack[top] = std::log(stack[top]); break;
      case Op::exp: stack[top] = std::exp(stack[top]); break;
    }
  }
  return top == 0 ? stack[0] : 0.0;
}

}  // namespace alloy::tdb
