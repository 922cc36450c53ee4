// The bank code table shipped with the program (data/BankCode.dat, every bank
// and branch of Japan, made by tools/zengin-to-bankcode.js): read through the
// program's own loader, every row must be one the program itself could have
// learned, and the file must be exactly what the program writes.
#include "bank/core/bankcodetable.h"
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/bankchars.h"
#include "foundation/sjis.h"
#include "foundation/textrules.h"
#include "masters/files/yucho.h"
#include "tests/support/guards.h"
#include "tests/support/tempdir.h"

#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <utility>

using namespace kelbrin;
using kelbrin::test::ExecutablePathGuard;
using kelbrin::test::readBytes;
using kelbrin::test::TempDir;
using kelbrin::test::writeBytes;

namespace {

// The most bytes a bank or branch name holds (the width of the bank's field).
constexpr std::size_t kNameBytes = 15;

const std::string& ShippedBytes()
{
    static const std::string bytes = readBytes(KELBRIN_NATIONAL_BANK_TABLE);
    return bytes;
}

// The shipped table put beside a program of the test's own and loaded as the
// program loads it at start.
class NationalTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUpBankCodeGrid(grid);
        writeBytes(dir.file("BankCode.dat"), ShippedBytes());
        table.Load();
    }
    int DataRows() const { return grid.RowCount() - grid.FixedRows(); }

    TempDir dir;
    ExecutablePathGuard exe{dir.file("Tovane")};
    TStrColGrid grid;
    BankCodeTable table{grid};
};

TEST_F(NationalTableTest, LoadsThroughTheProgramsLoader)
{
    ASSERT_EQ(table.state(), BankCodeTable::State::Loaded);
    EXPECT_TRUE(table.Writable());
    EXPECT_FALSE(table.Changed()) << "loading alone changes nothing";
    EXPECT_GT(DataRows(), 25000);
    EXPECT_LT(DataRows(), 60000);
    std::set<std::string> banks;
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
        banks.insert(std::string(grid.CellText(bcBankCode, r)));
    EXPECT_GT(banks.size(), 1000u);
    EXPECT_LT(banks.size(), 3000u);
}

TEST_F(NationalTableTest, EveryRowIsOneTheProgramWouldLearn)
{
    ASSERT_EQ(table.state(), BankCodeTable::State::Loaded);
    int bad = 0;
    for (int r = grid.FixedRows(); r < grid.RowCount() && bad < 10; ++r) {
        const BankCodeEntry e = BankCodeEntryAt(grid, r);
        const bool ok = IsLearnableBankCode(e) && e.BankCode.size() == 4 && e.ShitenCode.size() == 3 &&
                        e.Bank.size() <= kNameBytes && e.Shiten.size() <= kNameBytes &&
                        // Already what the entry fields make of typed text: converting again changes nothing,
                        // and no long-vowel mark is left for registering to turn into "-".
                        ToBankCharacters(sjis::toUnicode(e.Bank)) == sjis::toUnicode(e.Bank) &&
                        ToBankCharacters(sjis::toUnicode(e.Shiten)) == sjis::toUnicode(e.Shiten) &&
                        LongVowelToHyphen(e.Bank) == e.Bank && LongVowelToHyphen(e.Shiten) == e.Shiten &&
                        // A name never starts or ends with a space, nor starts with a voicing mark.
                        e.Bank.front() != ' ' && e.Bank.back() != ' ' && e.Shiten.front() != ' ' &&
                        e.Shiten.back() != ' ' && e.Bank.front() != '\xde' && e.Bank.front() != '\xdf' &&
                        e.Shiten.front() != '\xde' && e.Shiten.front() != '\xdf';
        if (!ok) {
            ++bad;
            ADD_FAILURE() << "row " << r << ": " << sjis::toUnicode(e.Bank).toStdString() << " " << e.BankCode << " "
                          << sjis::toUnicode(e.Shiten).toStdString() << " " << e.ShitenCode;
        }
    }
    EXPECT_EQ(bad, 0);
}

TEST_F(NationalTableTest, RowsAreSortedByBankCodeThenBranchCodeWithoutDuplicates)
{
    ASSERT_EQ(table.state(), BankCodeTable::State::Loaded);
    for (int r = grid.FixedRows() + 1; r < grid.RowCount(); ++r) {
        const std::pair<std::string_view, std::string_view> before{grid.CellText(bcBankCode, r - 1),
                                                                   grid.CellText(bcShitenCode, r - 1)};
        const std::pair<std::string_view, std::string_view> here{grid.CellText(bcBankCode, r),
                                                                 grid.CellText(bcShitenCode, r)};
        ASSERT_LT(before, here) << "row " << r << ": " << here.first << " " << here.second;
        // One bank has one name throughout.
        if (before.first == here.first) {
            ASSERT_EQ(grid.CellText(bcBank, r - 1), grid.CellText(bcBank, r)) << "row " << r;
        }
    }
    // The dialog's own sort by code leaves the shipped order as it is.
    const std::string shipped = grid.SaveToBytes(true);
    table.Sort(BankCodeOrder::Code);
    EXPECT_TRUE(grid.SaveToBytes(true) == shipped) << "the code sort moved rows";
}

// The branches of Japan Post Bank are there for the 記号・番号 conversion:
// every 記号 "1xx.." has its branch "xx8" and "0xx.." its "xx9" only where
// the table holds it, and the first 記号 of each kind finds its name.
TEST_F(NationalTableTest, HoldsTheJapanPostBankBranchesTheConversionNames)
{
    ASSERT_EQ(table.state(), BankCodeTable::State::Loaded);
    const auto name = [&](std::string_view code) -> std::optional<std::string> {
        const auto e = FindBankBranch(grid, kYuchoBankCode, code);
        return e ? std::optional<std::string>(e->Shiten) : std::nullopt;
    };
    int branches = 0;
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
        if (grid.CellText(bcBankCode, r) != kYuchoBankCode)
            continue;
        ++branches;
        EXPECT_EQ(grid.CellText(bcBank, r), sjis::fromUnicode(QStringLiteral("ﾕｳﾁﾖ"))) << "row " << r;
        const std::string_view code = grid.CellText(bcShitenCode, r);
        EXPECT_TRUE(code.ends_with('8') || code.ends_with('9')) << code;
    }
    EXPECT_GT(branches, 80);

    const YuchoConversion tsujo = ConvertYucho("10180", "12345671", name);
    ASSERT_TRUE(tsujo.account) << tsujo.message.toStdString();
    EXPECT_EQ(tsujo.account->Shiten, sjis::fromUnicode(QStringLiteral("ｾﾞﾛｲﾁﾊﾁ")));
    EXPECT_EQ(tsujo.account->ShitenCode, "018");
    const YuchoConversion furikae = ConvertYucho("00190", "123456", name);
    ASSERT_TRUE(furikae.account) << furikae.message.toStdString();
    EXPECT_EQ(furikae.account->Shiten, sjis::fromUnicode(QStringLiteral("ｾﾞﾛｲﾁｷﾕｳ")));
    // Accounts whose check digits agree, each branch named by the table.
    const std::tuple<const char*, const char*, const char*, QString> accounts[] = {
        {"14030", "12345671", "408", QStringLiteral("ﾖﾝｾﾞﾛﾊﾁ")},
        {"15150", "21111111", "518", QStringLiteral("ｺﾞｲﾁﾊﾁ")},
        {"00580", "654321", "059", QStringLiteral("ｾﾞﾛｺﾞｷﾕｳ")},
        {"00160", "100001", "019", QStringLiteral("ｾﾞﾛｲﾁｷﾕｳ")}};
    for (const auto& [kigou, bangou, code, branch] : accounts) {
        const YuchoConversion c = ConvertYucho(kigou, bangou, name);
        ASSERT_TRUE(c.account) << kigou << ": " << c.message.toStdString();
        EXPECT_EQ(c.account->ShitenCode, code);
        EXPECT_EQ(c.account->Shiten, sjis::fromUnicode(branch)) << kigou;
        EXPECT_TRUE(c.checkDigitAgrees) << kigou;
    }
    EXPECT_FALSE(FindBankBranch(grid, kYuchoBankCode, "017")) << "no branch code of that form";
    EXPECT_FALSE(FindBankBranch(grid, "990", "018")) << "codes are compared whole";
}

TEST_F(NationalTableTest, TheFileIsWhatTheProgramWritesByteForByte)
{
    ASSERT_EQ(table.state(), BankCodeTable::State::Loaded);
    table.SetChanged();
    ASSERT_TRUE(table.Save());
    const std::string written = readBytes(dir.file("BankCode.dat"));
    ASSERT_EQ(written.size(), ShippedBytes().size());
    EXPECT_TRUE(written == ShippedBytes()) << "the program writes the loaded table differently";
}

// Names as the source gives them (full-width kana, letters and marks) and what
// the entry fields make of them when typed: the conversion script must give
// the same bank characters for them.
TEST_F(NationalTableTest, NamesAreConvertedAsTheEntryFieldsConvertThem)
{
    struct Case {
        const char* bankCode;
        const char* shitenCode;
        const char* bank;   // as in the source
        const char* shiten; // as in the source
    } cases[] = {
        {"0001", "001", "ミズホ", "トウキヨウ"},
        {"0038", "100", "ドコモＳＭＴＢネツト", "ホンテン"},   // full-width letters
        {"0123", "139", "イワテ", "イ－ハト－ヴ"},             // full-width minus, ヴ
        {"0421", "001", "クレデイ．アグリコル", "トウキヨウ"}, // full-width full stop
        {"0445", "001", "ソシエテ　ジエネラル", "トウキヨウ"}, // ideographic space
        {"1006", "042", "トマコマイシンキン", "アヅマ"},       // ヅ
        {"1153", "009", "イチノセキシンキン", "ヂシユウマチ"}, // ヂ at the start
        {"1206", "130", "アイオ－シンキン", "フジアグ"},
        {"1280", "052", "ヨコハマシンキン", "ニツパ"},                                 // semi-voiced
        {"3572", "102", "イワテフルサトノウキヨウ", "オウシユウシヤクシヨホンチヨウ"}, // 15 bytes exactly
    };
    ASSERT_EQ(table.state(), BankCodeTable::State::Loaded);
    std::map<std::pair<std::string, std::string>, int> rows;
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
        rows.emplace(std::pair{std::string(grid.CellText(bcBankCode, r)), std::string(grid.CellText(bcShitenCode, r))},
                     r);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bankCode) + " " + c.shitenCode);
        const auto it = rows.find({c.bankCode, c.shitenCode});
        ASSERT_NE(it, rows.end());
        const BankCodeEntry e = BankCodeEntryAt(grid, it->second);
        std::string bank, shiten;
        ASSERT_TRUE(sjis::tryFromUnicode(ToBankCharacters(QString::fromUtf8(c.bank)), bank));
        ASSERT_TRUE(sjis::tryFromUnicode(ToBankCharacters(QString::fromUtf8(c.shiten)), shiten));
        EXPECT_EQ(e.Bank, bank) << sjis::toUnicode(e.Bank).toStdString();
        EXPECT_EQ(e.Shiten, shiten) << sjis::toUnicode(e.Shiten).toStdString();
    }
}

} // namespace
