#include "app/validators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rarove::app {
namespace {

struct Case {
    std::string text;
    bool valid;
};

TEST(FiscalCode, ChecksControlDigitLengthAndDigits) {
    const std::vector<Case> cases = {
        {"1234567897", true},    // ten digits, weighted sum gives 7
        {"1234567898", false},   // same code with only the control digit changed
        {"14590890", true},      // eight digits, padded with two zeros
        {"14590891", false},     //
        {"183", true},           // three digits, padded to 0000000183
        {"184", false},          //
        {"0000000183", true},    // the same code written with its zeros
        {"1090", true},          // (sum x 10) mod 11 is 10, so the control digit is 0
        {"1091", false},         //
        {"18", false},           // shorter than 3
        {"", false},             //
        {"01234567897", false},  // longer than 10, even though it pads to a valid code
        {"18A", false},          // non-digit
        {" 183", false},         // blanks are the caller's to trim
        {"RO183", false},        // the "RO" prefix of a VAT payer is not part of the code
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidFiscalCode(c.text), c.valid) << c.text;
}

TEST(Iban, ChecksLengthPrefixAndModulo97) {
    const std::vector<Case> cases = {
        {"RO78RNCB0082044425210001", true},
        {"RO39TREZ1235069XXX000123", true},       // letters inside the account
        {"RO96BTRL01301202925690XX", true},       //
        {"ro96btrl01301202925690xx", true},       // lower case is upper-cased first
        {"RO78 RNCB 0082 0444 2521 0001", true},  // spaces ignored
        {"RO78-RNCB-0082-0444-2521-0001", true},  // dashes ignored
        {" RO39.TREZ/1235069XXX000123 ", true},   // any other separator too
        {"RO79RNCB0082044425210001", false},      // wrong check pair
        {"RO87RNCB0082044425210001", false},      // check digits swapped
        {"RO78RNCB0082044425210002", false},      // one account digit changed
        {"RO78RNCB008204442521000", false},       // 23 characters
        {"RO78RNCB00820444252100011", false},     // 25 characters
        {"DE78RNCB0082044425210001", false},      // not a Romanian account
        {"ROA8RNCB0082044425210001", false},      // letter in the check pair
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidIban(c.text), c.valid) << c.text;
}

TEST(Cnp, ChecksFirstDigitBirthDateAndControlDigit) {
    const std::vector<Case> cases = {
        {"1970315123458", true},    // man born 15.03.1997
        {"2960229123454", true},    // 29 February of the leap year 1996
        {"5031201400126", true},    // born in the 2000s
        {"6000228400122", true},    //
        {"8001231012345", true},    // resident
        {"7000229400127", true},    // resident: 29.02 valid in 2000 though not in 1900
        {"1970315123441", true},    // remainder 10 gives control digit 1
        {"1970315123440", false},   // ... not 0
        {"1970315123459", false},   // control digit changed
        {"2900230123456", false},   // 30 February, control digit right
        {"1900229123453", false},   // 29.02.1900: 1900 is not a leap year
        {"1971315123459", false},   // month 13, control digit right
        {"1970300123459", false},   // day 0, control digit right
        {"1970431123451", false},   // 31 April, control digit right
        {"5000229123453", true},    // 29.02.2000: a leap year
        {"3970315123451", false},   // first digit 3 (1800s) not accepted, control right
        {"4970315123453", false},   // first digit 4
        {"0970315123456", false},   // first digit 0
        {"197031512345", false},    // 12 digits
        {"19703151234580", false},  // 14 digits
        {"197031512345A", false},   //
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidCnp(c.text), c.valid) << c.text;
}

TEST(CnpOrCui, AcceptsEitherKindOfCode) {
    EXPECT_TRUE(isValidCnpOrCui("1970315123458"));
    EXPECT_TRUE(isValidCnpOrCui("183"));  // three digits: checked as a fiscal code
    EXPECT_TRUE(isValidCnpOrCui("1234567897"));
    EXPECT_FALSE(isValidCnpOrCui("1970315123459"));
    EXPECT_FALSE(isValidCnpOrCui("1234567898"));
    EXPECT_FALSE(isValidCnpOrCui(""));  // blank is allowed by the dialog, not by the check
}

}  // namespace
}  // namespace rarove::app
