// What every --json output shares, seen through the sql verb: texts escaped whatever they
// hold, amounts as plain JSON numbers, NULL as null, columns in the order asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using rarove::test::RunResult;

class JsonOutput : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(home.path() / "Data"); }
    RunResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home.path().string()});
        return rarove::test::run(rarove::test::cliPath(), args);
    }
    rarove::test::TempDir home;
};

TEST_F(JsonOutput, EscapesTextsAndWritesAmountsInFull) {
    ASSERT_EQ(cli({"create-table", "Plati", "(IDGOS DECIMAL(10,0), SUMA DECIMAL(12,2))"}).status,
              0);
    ASSERT_EQ(cli({"sql", "INSERT INTO Plati (IDGOS, SUMA) VALUES (1, 1000000)"}).status, 0);

    // Quote, backslash, control characters and a byte that is not UTF-8 (0xFF).
    const std::string text =
        "q\"b\\s\x01\x1f\n\t\xff"
        "end";
    const auto r = cli({"--json", "sql",
                        "SELECT ? AS Z, SUMA, 1000000.0 AS M, 1234.56 AS C, -0.25 AS D, "
                        "NULL AS N, IDGOS AS A FROM Plati",
                        text});
    ASSERT_EQ(r.status, 0) << r.err;
    // The byte that is not UTF-8 becomes U+FFFD; 1000000.0 is written 1000000, not 1e+06.
    EXPECT_EQ(r.out,
              "[\n {\"Z\": \"q\\\"b\\\\s\\u0001\\u001f\\n\\t\xEF\xBF\xBD"
              "end\", "
              "\"SUMA\": 1000000, \"M\": 1000000, \"C\": 1234.56, \"D\": -0.25, \"N\": null, "
              "\"A\": 1}\n]\n");

    // A strict reader takes it back with every value and the columns in their order.
    const auto doc = nlohmann::ordered_json::parse(r.out);
    ASSERT_TRUE(doc.is_array());
    ASSERT_EQ(doc.size(), 1u);
    const auto& row = doc[0];
    std::vector<std::string> keys;
    for (auto it = row.begin(); it != row.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"Z", "SUMA", "M", "C", "D", "N", "A"}));
    EXPECT_EQ(row["Z"],
              "q\"b\\s\x01\x1f\n\t\xEF\xBF\xBD"
              "end");
    EXPECT_TRUE(row["SUMA"].is_number_integer());
    EXPECT_EQ(row["SUMA"], 1000000);
    EXPECT_EQ(row["C"], 1234.56);
    EXPECT_TRUE(row["N"].is_null());
}

}  // namespace
