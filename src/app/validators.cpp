/*
 * Validates identification codes with digit arithmetic only. Small private helpers test digits and
 * calendar dates. The fiscal-code and CNP checks compute weighted check digits, the IBAN check
 * runs the modulo 97 test, and isValidCnpOrCui accepts any text that either check accepts.
 */
#include "app/validators.h"

#include <array>
#include <string>

namespace rarove::app {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool allDigits(std::string_view text) {
    for (char c : text) {
        if (!isDigit(c)) return false;
    }
    return true;
}

int digit(char c) {
    return c - '0';
}

bool isLeapYear(int year) {
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool isValidDate(int year, int month, int day) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    // The month was checked to lie in 1..12 just above, so the index stays within the twelve
    // entries.
    int last = kDays[static_cast<size_t>(month - 1)];
    if (month == 2 && isLeapYear(year)) last = 29;
    return day <= last;
}

}  // namespace

bool isValidFiscalCode(std::string_view text) {
    if (text.size() < 3 || text.size() > 10 || !allDigits(text)) return false;
    // Padding keeps the weights on fixed positions. "123" becomes "0000000123": the digits 1 and 2
    // are weighted 3 and 2 for a sum of 7, and 70 % 11 = 4, so only "124" passes among codes of
    // the form "12x".
    std::string padded(10 - text.size(), '0');
    padded += text;
    static constexpr std::array<int, 9> kWeights = {7, 5, 3, 2, 1, 7, 5, 3, 2};
    int sum = 0;
    for (size_t i = 0; i < kWeights.size(); ++i)
        sum += digit(padded[i]) * kWeights[i];
    // The final % 10 turns a remainder of 10 into check digit 0.
    return (sum * 10) % 11 % 10 == digit(padded[9]);
}

bool isValidIban(std::string_view text) {
    std::string iban;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (isDigit(c) || isUpper(c)) iban.push_back(c);
    }
    if (iban.size() != 24 || iban.compare(0, 2, "RO") != 0 || !isDigit(iban[2]) ||
        !isDigit(iban[3]))
        return false;
    // The country code and check pair move to the end; each letter counts as its two-digit
    // value (A = 10 ... Z = 35). The remainder is carried digit by digit, which keeps the
    // arithmetic small whatever the length of the digit string.
    const std::string rotated = iban.substr(4) + iban.substr(0, 4);
    int remainder = 0;
    for (char c : rotated) {
        if (isDigit(c)) {
            remainder = (remainder * 10 + digit(c)) % 97;
        } else {
            remainder = (remainder * 100 + (c - 'A' + 10)) % 97;
        }
    }
    // Under ISO 13616 a correct account number leaves remainder 1. For example, "RO00" plus 20
    // arbitrary characters fails unless those check digits happen to fit.
    return remainder == 1;
}

bool isValidCnp(std::string_view text) {
    if (text.size() != 13 || !allDigits(text)) return false;
    const int sex = digit(text[0]);
    const int yy = digit(text[1]) * 10 + digit(text[2]);
    const int month = digit(text[3]) * 10 + digit(text[4]);
    const int day = digit(text[5]) * 10 + digit(text[6]);
    bool dateOk = false;
    switch (sex) {
        case 1:
        case 2:
            // For the same digits, the first digit decides the century. With YYMMDD 000229, a
            // first digit of 1 gives 1900-02-29, which does not exist, while 5 gives 2000-02-29,
            // which passes.
            dateOk = isValidDate(1900 + yy, month, day);
            break;
        case 5:
        case 6:
            dateOk = isValidDate(2000 + yy, month, day);
            break;
        case 7:
        case 8:
        case 9:
            dateOk = isValidDate(1900 + yy, month, day) || isValidDate(2000 + yy, month, day);
            break;
        default:
            return false;
    }
    if (!dateOk) return false;
    static constexpr std::string_view kControl = "279146358279";
    int sum = 0;
    for (size_t i = 0; i < kControl.size(); ++i)
        sum += digit(text[i]) * digit(kControl[i]);
    int control = sum % 11;
    // A remainder of 10 is written as control digit 1. Remainders 0 to 9 stand for themselves.
    if (control == 10) control = 1;
    return control == digit(text[12]);
}

bool isValidCnpOrCui(std::string_view text) {
    return isValidCnp(text) || isValidFiscalCode(text);
}

}  // namespace rarove::app
