#pragma once
// The expression interpreter of the relation markers: parse an expression, declare a variable,
// set a variable to a number, evaluate the parsed expression. Each operation returns 0, or a
// negative number when the interpreter refuses (an expression that does not parse or cannot be
// evaluated, a name never declared); a refused Parse keeps the expression parsed before.
//
// The muparser implementation:
//  - names may hold any characters (Cyrillic letters, dots, blanks, brackets, minus signs): at
//    Parse every declared name in the text becomes a generated identifier, the longest names
//    first, so a title that is a prefix of another never cuts it; texts have no length limit;
//  - the binary operators are + − * / ^ with the usual precedences, all left-associative
//    ("2^3^2" is 64), and a leading minus or plus;
//  - Parse evaluates the expression once, so an error shows at Parse, not at a later Evaluate.
// Not thread-safe: one instance per relation marker, GUI thread only.
#include <functional>
#include <memory>
#include <string>

namespace components {

class IExpressionInterpreter {
public:
    virtual ~IExpressionInterpreter() = default;
    virtual int Parse(const std::string& expression) = 0;
    virtual int AddVariable(const std::string& name) = 0;
    virtual int SetVariable(const std::string& name, double value) = 0;
    // Where a declared variable's value is kept while the interpreter lives: a number stored
    // there sets the variable as SetVariable does. Null for a name never declared.
    virtual double* ValuePlace(const std::string& name) = 0;
    virtual int Evaluate(double& value) = 0;
};

// Makes an interpreter; null when none can be made.
using InterpreterFactory = std::function<std::unique_ptr<IExpressionInterpreter>()>;

std::unique_ptr<IExpressionInterpreter> MakeMuParserInterpreter();

} // namespace components
