/*
 * Checks the muParser-based expression interpreter through its interface: declare variables, set
 * them, parse an expression, then evaluate it. The helper struct does these steps and reports
 * failures with the name or expression concerned. Further tests check what survives a refused
 * parse and later declarations.
 */
#include "components/core/ExpressionInterpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace components;

namespace {

struct Interpreter {
    std::unique_ptr<IExpressionInterpreter> it = MakeMuParserInterpreter();

    void Declare(const std::string& name, double value)
    {
        ASSERT_EQ(it->AddVariable(name), 0) << name;
        ASSERT_EQ(it->SetVariable(name, value), 0) << name;
    }
    // Starts from NAN so that a failed evaluation cannot equal an expected value by chance. The
    // checks are EXPECT because ASSERT needs a void function.
    double Value(const std::string& expression)
    {
        EXPECT_EQ(it->Parse(expression), 0) << expression;
        double value = NAN;
        EXPECT_EQ(it->Evaluate(value), 0) << expression;
        return value;
    }
};

} // namespace

TEST(ExpressionInterpreter, ValuesOfExpressions)
{
    Interpreter in;
    in.Declare("а.арг", 100);
    in.Declare("б.арг", 300);
    // The brackets, minus, comma and spaces belong to the name and must not be read as operators.
    // Likewise а.Т is a prefix of а.Т1, so the longer name has to win.
    in.Declare("а.Модуль КП (A-B), дБ", -3);
    in.Declare("а.Т", 2);
    in.Declare("а.Т1", 5);
    in.Declare("м0.арг", 7);
    std::string sum = "а.арг";
    // In UTF-8 the name takes 9 bytes and each addition 10, so the loop stops at 159 bytes. The
    // expected value is then 100 * (160 / 10) = 1600.
    while (sum.size() < 150)
        sum += "+а.арг";
    // Powers group from the left: 2^3^2 is 8^2 = 64, not 2^9. Hence (100-300)^2^0.5 is 40000^0.5 =
    // 200, an absolute value.
    const struct {
        std::string expression;
        double value;
    } cases[] = {
        {"(а.арг-б.арг)^2^0.5", 200},
        {"(б.арг-а.арг)^2^0.5", 200},
        {"2^3^2", 64},
        {"-2^2", -4},
        {"1+2*3-4/2", 5},
        {"а.Модуль КП (A-B), дБ*2", -6},
        {"а.Т1-а.Т", 3},
        {"а.Т-а.Т1", -3},
        {"м0.арг+0.5", 7.5},
        {sum, 100.0 * static_cast<double>((sum.size() + 1) / std::string("+а.арг").size())},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(in.Value(c.expression), c.value) << c.expression;
}

TEST(ExpressionInterpreter, RefusalsKeepTheParsedExpression)
{
    Interpreter in;
    in.Declare("а.арг", 100);
    ASSERT_EQ(in.Value("а.арг*2"), 200);
    for (const char* bad : {"а.арг+", "х.арг+1", "(а.арг", "2**3", "а.арг>1"})
        EXPECT_LT(in.it->Parse(bad), 0) << bad;
    double value = 0;
    // No new parse here: the refused texts must leave а.арг*2 in force.
    ASSERT_EQ(in.it->Evaluate(value), 0);
    EXPECT_EQ(value, 200);
    EXPECT_LT(in.it->SetVariable("б.арг", 1), 0);
    EXPECT_LT(in.it->AddVariable(""), 0);
}

TEST(ExpressionInterpreter, VariablesKeepTheirPlaceWhileOthersAreDeclared)
{
    Interpreter in;
    in.Declare("а.арг", 1);
    ASSERT_EQ(in.Value("а.арг"), 1);
    double* place = in.it->ValuePlace("а.арг");
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(in.it->ValuePlace("б.арг"), nullptr) << "never declared";
    // Many declarations after the parse would expose storage that moves its values as it grows,
    // leaving both `place` and the parsed expression pointing at old memory.
    for (int i = 0; i < 200; ++i)
        in.Declare("м" + std::to_string(i) + ".арг", i);
    ASSERT_EQ(in.it->SetVariable("а.арг", 42), 0);
    double value = 0;
    ASSERT_EQ(in.it->Evaluate(value), 0);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(in.it->AddVariable("а.арг"), 0) << "declaring twice keeps the value";
    ASSERT_EQ(in.it->Evaluate(value), 0);
    EXPECT_EQ(value, 42);
    *place = 7; // the place found before the other names were declared
    ASSERT_EQ(in.it->Evaluate(value), 0);
    EXPECT_EQ(value, 7);
}
