/*
 * Evaluates arithmetic expressions with muParser while allowing variable names that muParser
 * itself would refuse. AddVariable gives a name an internal identifier bound to a stored double,
 * Parse replaces names by identifiers and tries the result, and Evaluate computes it with the
 * current values. Variables must be declared before the Parse that uses them, but their values may
 * change afterwards without a new one. muParser's errors come back as -1.
 */
#include "components/core/ExpressionInterpreter.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace components {

namespace {

double Add(double a, double b)
{
    return a + b;
}
double Subtract(double a, double b)
{
    return a - b;
}
double Multiply(double a, double b)
{
    return a * b;
}
double Divide(double a, double b)
{
    // Division by zero gives infinity or NaN, not an error.
    return a / b;
}
double Power(double a, double b)
{
    return std::pow(a, b);
}

class MuParserInterpreter : public IExpressionInterpreter {
public:
    MuParserInterpreter()
    {
        // muParser refuses to redefine an operator that is built in, so these are switched off
        // first.
        parser_.EnableBuiltInOprt(false);
        parser_.DefineOprt("+", Add, mu::prADD_SUB, mu::oaLEFT);
        parser_.DefineOprt("-", Subtract, mu::prADD_SUB, mu::oaLEFT);
        parser_.DefineOprt("*", Multiply, mu::prMUL_DIV, mu::oaLEFT);
        parser_.DefineOprt("/", Divide, mu::prMUL_DIV, mu::oaLEFT);
        // Left-associative: 2^3^2 is (2^3)^2 = 64, not 512.
        parser_.DefineOprt("^", Power, mu::prPOW, mu::oaLEFT);
    }

    int Parse(const std::string& expression) override
    {
        const std::string previous = parser_.GetExpr();
        try {
            parser_.SetExpr(Translate(expression));
            // SetExpr does not check the syntax; this trial evaluation brings errors out.
            parser_.Eval();
            return 0;
        } catch (const mu::Parser::exception_type&) {
            RestoreExpression(previous);
            return -1;
        }
    }

    int AddVariable(const std::string& name) override
    {
        // An empty name would match everywhere in Translate without moving on, and its loop would
        // never end.
        if (name.empty())
            return -1;
        if (variables_.count(name))
            return 0;
        Variable& variable = variables_[name];
        // The new entry is already counted, so the first identifier is _v1.
        variable.id = "_v" + std::to_string(variables_.size());
        try {
            parser_.DefineVar(variable.id, &variable.value);
        } catch (const mu::Parser::exception_type&) {
            variables_.erase(name);
            return -1;
        }
        byLength_.push_back(name);
        // Longest first, so that with U and then U1 declared, "U1*2" becomes " _v2 *2" and not "
        // _v1 1*2".
        std::stable_sort(
            byLength_.begin(), byLength_.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        return 0;
    }

    int SetVariable(const std::string& name, double value) override
    {
        double* place = ValuePlace(name);
        if (!place)
            return -1;
        *place = value;
        return 0;
    }

    double* ValuePlace(const std::string& name) override
    {
        const auto found = variables_.find(name);
        return found == variables_.end() ? nullptr : &found->second.value;
    }

    int Evaluate(double& value) override
    {
        try {
            // value keeps its old content when Eval throws.
            value = parser_.Eval();
            return 0;
        } catch (const mu::Parser::exception_type&) {
            return -1;
        }
    }

private:
    struct Variable {
        std::string id;
        double value = 0.0;
    };

    // The expression with every declared name replaced by its identifier, longest names first.
    std::string Translate(const std::string& expression) const
    {
        std::string result;
        for (std::size_t at = 0; at < expression.size();) {
            const std::string* name = NameAt(expression, at);
            if (name) {
                // The blanks keep the identifier apart from its neighbours; a digit right behind
                // it would otherwise become part of it.
                result += ' ' + variables_.at(*name).id + ' ';
                at += name->size();
            } else {
                result += expression[at++];
            }
        }
        return result;
    }

    const std::string* NameAt(const std::string& expression, std::size_t at) const
    {
        for (const std::string& name : byLength_)
            if (expression.compare(at, name.size(), name) == 0)
                return &name;
        return nullptr;
    }

    void RestoreExpression(const std::string& previous)
    {
        try {
            // Before the first successful Parse there is no expression to go back to, so "0" is
            // set and Evaluate yields 0.
            parser_.SetExpr(previous.empty() ? std::string("0") : previous);
        } catch (const mu::Parser::exception_type&) {
        }
    }

    mu::Parser parser_;
    // Node-based: a variable keeps its address while others are declared.
    std::unordered_map<std::string, Variable> variables_;
    std::vector<std::string> byLength_;
};

} // namespace

std::unique_ptr<IExpressionInterpreter> MakeMuParserInterpreter()
{
    return std::make_unique<MuParserInterpreter>();
}

} // namespace components
