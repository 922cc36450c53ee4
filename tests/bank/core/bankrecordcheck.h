#pragma once
// What a bank checks in a data record of a request file before it takes it,
// written from the record layout alone (not from the program's own checks):
// each field's kind of characters, the codes of the account type, the new-
// customer and result fields, the blank fillers, and for Japan Post Bank
// (9900) that the branch code fits the account type (xx8 普通, xx9 当座).
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin::test {

// The problems a bank finds in one 120-byte data record; empty when it
// takes the record.
inline std::vector<std::string> BankDataRecordProblems(std::string_view r)
{
    std::vector<std::string> problems;
    if (r.size() != 120)
        return {"record of " + std::to_string(r.size()) + " bytes"};
    auto part = [&](std::size_t from, std::size_t to) { return r.substr(from - 1, to - from + 1); }; // 1-based
    auto digits = [](std::string_view s) {
        for (char c : s)
            if (c < '0' || c > '9')
                return false;
        return !s.empty();
    };
    // Half-width upper-case letters, digits, half-width katakana with their
    // sound marks, the blank and the marks ( ) - . / , and the corner brackets.
    auto bankText = [](std::string_view s) {
        for (char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '(' || c == ')' ||
                            c == '-' || c == '.' || c == '/' || c == ',' || c == 0xA2 || c == 0xA3 ||
                            (c >= 0xB1 && c <= 0xDF);
            if (!ok)
                return false;
        }
        return true;
    };
    auto blank = [](std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; };
    auto check = [&](bool ok, const char* what) {
        if (!ok)
            problems.push_back(what);
    };
    check(r[0] == '2', "data kind 2 (1)");
    check(digits(part(2, 5)), "bank code (2-5)");
    check(bankText(part(6, 20)), "bank name (6-20)");
    check(digits(part(21, 23)), "branch code (21-23)");
    check(bankText(part(24, 38)), "branch name (24-38)");
    check(blank(part(39, 42)), "filler (39-42)");
    check(std::string_view("12349").find(r[42]) != std::string_view::npos, "account type (43)");
    check(digits(part(44, 50)), "account number (44-50)");
    check(bankText(part(51, 80)) && !blank(part(51, 80)), "depositor name (51-80)");
    check(digits(part(81, 90)) && part(81, 90) != "0000000000", "amount (81-90)");
    check(r[90] == '0' || r[90] == '1' || r[90] == '2', "new customer code (91)");
    check(bankText(part(92, 111)), "customer number (92-111)");
    check(r[111] == '0', "result code of a request (112)");
    check(blank(part(113, 120)), "filler (113-120)");
    if (part(2, 5) == "9900") {
        const char last = r[22];
        check((last == '8' && r[42] == '1') || (last == '9' && r[42] == '2'),
              "Japan Post Bank: branch xx8 with 普通, xx9 with 当座");
    }
    return problems;
}

} // namespace kelbrin::test
