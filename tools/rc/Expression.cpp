/*
 * Evaluates a list of tokens as one integer expression by precedence climbing. Control enters at
 * run, which asks binary for a whole expression and then checks that no token is left over. binary
 * takes an operand from unary and folds in operators that bind tightly enough, while unary calls
 * back into binary for parentheses. They share the index at_, which moves only forward, so each
 * evaluation needs a fresh Evaluator. A step that fails stores its diagnostic in error_ and
 * returns false, and run turns that into the failed result.
 */
#include "rc/Expression.h"

#include <array>

namespace rc {
namespace {

struct BinaryOperator {
    std::string_view text;
    int precedence; // higher binds tighter
};

// Operators with the same number form one level and group left to right. The order is that of C,
// so 1 | 2 == 2 reads as 1 | (2 == 2).
constexpr std::array<BinaryOperator, 18> binary_operators{{
    {"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4}, {"&", 5}, {"==", 6}, {"!=", 6}, {"<", 7}, {">", 7},
    {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10},
}};

class Evaluator {
public:
    Evaluator(std::span<const Token> tokens, const SourcePlace &place, UnknownNames unknown)
        : tokens_(tokens), place_(place), unknown_(unknown)
    {
    }

    platform::Result<long long, Diagnostic> run()
    {
        long long value = 0;
        if (tokens_.empty())
            return platform::fail(Diagnostic{place_, "missing expression"});
        if (!binary(1, value))
            return platform::fail(error_);
        // binary stops at the first token it cannot use as an operator. In "1 2" the 2 is still
        // waiting here, and without this check it would be dropped silently.
        if (at_ < tokens_.size())
            return platform::fail(Diagnostic{place_, "unexpected '" + tokens_[at_].text + "' in an expression"});
        return value;
    }

private:
    bool failed(std::string message)
    {
        error_ = {place_, std::move(message)};
        return false;
    }

    // Only looks: at_ stays on the operator, so one that binds too loosely for this call is left
    // for an outer binary call to take.
    const BinaryOperator *next_operator(int min_precedence) const
    {
        if (at_ >= tokens_.size() || tokens_[at_].kind != TokenKind::punctuation)
            return nullptr;
        for (const BinaryOperator &op : binary_operators)
            if (op.text == tokens_[at_].text && op.precedence >= min_precedence)
                return &op;
        return nullptr;
    }

    // For 2 + 3 * 4 the value starts as 2, the + (level 9) asks for a right side of level 10 or
    // higher, that call takes 3 * 4 as 12, and the result is 14.
    bool binary(int min_precedence, long long &value)
    {
        if (!unary(value))
            return false;
        while (const BinaryOperator *op = next_operator(min_precedence)) {
            ++at_;
            long long right = 0;
            // Asking for one level above the operator makes equals group to the left: in 10 - 4 -
            // 3 the first right side ends at 4, so the loop gets 6 and then 3.
            if (!binary(op->precedence + 1, right))
                return false;
            if (!apply(op->text, value, right))
                return false;
        }
        return true;
    }

    bool apply(std::string_view op, long long &left, long long right)
    {
        if ((op == "/" || op == "%") && right == 0)
            return failed("division by zero in an expression");
        // Comparisons and logical operators leave 1 or 0. A shift count keeps its low six bits, so
        // 1 << 65 gives 2.
        if (op == "||") left = left || right;
        else if (op == "&&") left = left && right;
        else if (op == "|") left |= right;
        else if (op == "^") left ^= right;
        else if (op == "&") left &= right;
        else if (op == "==") left = left == right;
        else if (op == "!=") left = left != right;
        else if (op == "<") left = left < right;
        else if (op == ">") left = left > right;
        else if (op == "<=") left = left <= right;
        else if (op == ">=") left = left >= right;
        else if (op == "<<") left <<= (right & 63);
        else if (op == ">>") left >>= (right & 63);
        else if (op == "+") left += right;
        else if (op == "-") left -= right;
        else if (op == "*") left *= right;
        else if (op == "/") left /= right;
        else left %= right;
        return true;
    }

    bool unary(long long &value)
    {
        if (at_ >= tokens_.size())
            return failed("expression ends too early");
        const Token &token = tokens_[at_++];
        switch (token.kind) {
        case TokenKind::number:
            value = token.number;
            return true;
        case TokenKind::identifier:
            if (unknown_ == UnknownNames::are_errors)
                return failed("undefined symbol '" + token.text + "'");
            value = 0;
            return true;
        case TokenKind::string:
            return failed("a string where a number belongs");
        case TokenKind::punctuation:
            break;
        }
        if (token.text == "(") {
            // Level 1 lets the loosest operators in again, whatever operator stands outside the
            // parentheses.
            if (!binary(1, value))
                return false;
            if (at_ >= tokens_.size() || !tokens_[at_].is(TokenKind::punctuation, ")"))
                return failed("missing ')' in an expression");
            ++at_;
            return true;
        }
        if (token.text != "-" && token.text != "+" && token.text != "~" && token.text != "!")
            return failed("unexpected '" + token.text + "' in an expression");
        // Calling itself and not binary makes a sign bind tighter than the operators of the table,
        // and lets signs stack: -2 + 5 is 3 and !!7 is 1.
        if (!unary(value))
            return false;
        if (token.text == "-") value = -value;
        else if (token.text == "~") value = ~value;
        else if (token.text == "!") value = !value;
        return true;
    }

    std::span<const Token> tokens_;
    // Held by reference, like the tokens behind the span, so both must outlive the evaluator.
    const SourcePlace &place_;
    UnknownNames unknown_;
    std::size_t at_ = 0;
    Diagnostic error_;
};

} // namespace

platform::Result<long long, Diagnostic> evaluate(std::span<const Token> tokens, const SourcePlace &place,
                                                 UnknownNames unknown)
{
    return Evaluator{tokens, place, unknown}.run();
}

} // namespace rc
