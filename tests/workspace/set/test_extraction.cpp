#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "testdir.h"
#include "workspace/set/extraction.h"
#include "workspace/set/transferdataset.h"

#include <cstring>
#include <filesystem>
#include <random>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::WriteBytes;

namespace {

std::string sj(const char16_t* s) { return sjis::fromUnicode(QString::fromUtf16(s)); }

// A company record whose every field differs from the others and from the
// same field of another record (the code's last digit runs through them).
CompanyRecord company(const char* code, bool preferred)
{
    const std::string d(1, code[std::strlen(code) - 1]);
    CompanyRecord c;
    c.IraiCode = code;
    c.Bank = "BANK" + d;
    c.Shiten = "SHITEN" + d;
    c.Shubetsu = sj(u"普通");
    c.Account = "765432" + d;
    c.DefaultMark = preferred ? std::string(kDefaultMark) : std::string();
    c.FileName = "FD000" + d;
    c.IraiName = sj(u"ﾃｽﾄ") + d;
    c.BankCode = "010" + d;
    c.ShitenCode = "02" + d;
    return c;
}

// A customer whose every field differs from the others and from the same
// field of another customer ("A3" gives account "1000003", bank code "0103").
CustomerRecord customer(const char* no, const char* amount, std::initializer_list<int> groups,
                        const char16_t* shubetsu = u"当座")
{
    const std::string d = std::string(no).substr(1);
    const int i = std::stoi(d);
    CustomerRecord r;
    r.CustomNo = no;
    r.AccountName = sj(u"ﾔﾏﾀﾞ ﾀﾛｳ") + d;
    r.Shubetsu = sj(shubetsu);
    r.Account = std::to_string(1000000 + i);
    r.Seikyuu = amount;
    r.Bank = "BANK" + d;
    r.BankCode = "0" + std::to_string(100 + i);
    r.Shiten = "SHITEN" + d;
    r.ShitenCode = std::to_string(100 + i);
    for (int g : groups)
        r.SetMember(g, true);
    return r;
}

// The detail row an extraction makes of a customer, as data row n.
std::vector<std::string> detailRow(int n, const CustomerRecord& r)
{
    return {"#" + std::to_string(n),
            r.CustomNo,
            r.AccountName,
            r.Shubetsu,
            r.Account,
            r.Seikyuu,
            r.BankCode,
            r.ShitenCode,
            r.Bank,
            r.Shiten,
            sj(u"その他"),
            ""};
}

// The company account row an extraction makes of a company record.
std::vector<std::string> headerRow(const CompanyRecord& c)
{
    return {c.Bank, c.Shiten, c.BankCode, c.ShitenCode, c.Shubetsu, c.Account, "", "", "", "", "", "", c.FileName};
}

// Every column of every row of the set against the expected rows, and the
// colour of every coloured column (1-10): white when payable, aqua otherwise.
void expectRows(const TransferDataSet& set, const std::vector<std::vector<std::string>>& rows,
                const std::vector<bool>& payable)
{
    const TStrColGrid& g = set.DataStrColGrid;
    ASSERT_EQ(g.RowCount(), int(rows.size()) + 1);
    for (int r = 1; r <= int(rows.size()); ++r) {
        ASSERT_EQ(rows[size_t(r - 1)].size(), size_t(kDetailColumns));
        for (int c = 0; c < kDetailColumns; ++c)
            EXPECT_EQ(g.Cell(c, r), rows[size_t(r - 1)][size_t(c)]) << "row " << r << " column " << c;
        for (int c = dcCustomNo; c < kDetailColumns; ++c)
            EXPECT_EQ(g.GetCellColor(c, r), payable[size_t(r - 1)] ? clWhite : clAqua)
                << "colour of row " << r << " column " << c;
    }
}

void expectHeader(const TransferDataSet& set, const std::vector<std::string>& row)
{
    ASSERT_EQ(set.HeaderStrColGrid.ColCount(), int(row.size()));
    for (int c = 0; c < int(row.size()); ++c)
        EXPECT_EQ(set.HeaderStrColGrid.Cell(c, 1), row[size_t(c)]) << "header column " << c;
}

} // namespace

TEST(Extraction, GroupThreeTakesItsMembersInMasterOrder)
{
    ProgramDir dir;
    CompanyMaster master;
    master[0] = company("1111111111", false);
    master[1] = company("2222222222", true);
    SaveCompanyMaster(dir.data("Regist"), master);
    const std::vector<CustomerRecord> customers = {customer("A1", "1000", {3}), customer("A2", "500", {1}),
                                                   customer("A3", "", {3, 10}, u"普通"), customer("A4", "0", {3}),
                                                   customer("A5", "2500", {3})};
    SaveCustomerMaster(dir.data("Custom"), customers);
    TransferDataSet set;
    int shown = -1;
    set.OnShowDetailRow = [&](int r) { shown = r; };
    ExtractTransferData(set, 9 + 3, 3, 27);

    EXPECT_EQ(set.MonthText, "3");
    EXPECT_EQ(set.DayText, "27");
    EXPECT_EQ(set.IraiCode, "2222222222");
    EXPECT_EQ(set.IraiName, master[1].IraiName);
    expectHeader(set, headerRow(master[1]));
    expectRows(set,
               {detailRow(1, customers[0]), detailRow(2, customers[2]), detailRow(3, customers[3]),
                detailRow(4, customers[4])},
               {true, false, false, true});

    const TStrColGrid& g = set.DataStrColGrid;
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcCount, 1), "2");
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcAmount, 1), "3500");
    EXPECT_EQ(g.Col(), dcSeikyuu);
    EXPECT_EQ(g.EnteredText, g.Cell(g.Col(), g.Row()));
    EXPECT_EQ(shown, g.Row());
}

TEST(Extraction, AllCustomersAndTheFirstCompanyWithoutAMark)
{
    ProgramDir dir;
    CompanyMaster master;
    master[1] = company("2222222222", false); // slot 1 stays empty
    SaveCompanyMaster(dir.data("Regist"), master);
    std::vector<CustomerRecord> all;
    for (int i = 0; i < 250; ++i)
        all.push_back(customer(("C" + std::to_string(i)).c_str(), i % 5 == 0 ? "" : "100", {}));
    SaveCustomerMaster(dir.data("Custom"), all);
    TransferDataSet set;
    ExtractTransferData(set, 0, 12, 1);
    EXPECT_EQ(set.IraiCode, "");
    EXPECT_EQ(set.IraiName, "");
    expectHeader(set, std::vector<std::string>(kHeaderColumns));
    EXPECT_EQ(set.DataStrColGrid.RowCount(), 251);
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcCount, 1), "200");
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcAmount, 1), "20000");
}

TEST(Extraction, MissingOrEmptyMastersLeaveOneEmptyRowAndZeroTotals)
{
    ProgramDir dir;
    TransferDataSet set;
    set.IraiCode = "old";
    ExtractTransferData(set, 0, 3, 25);
    EXPECT_EQ(set.IraiCode, "");
    EXPECT_EQ(set.DataStrColGrid.RowCount(), 2);
    EXPECT_EQ(set.DataStrColGrid.Cell(dcDataNo, 1), "#1");
    EXPECT_TRUE(set.DataStrColGrid.IsRowEmpty(1));
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcCount, 1), "0");
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcAmount, 1), "0");

    WriteBytes(dir.data("Custom"), "");
    WriteBytes(dir.data("Regist"), "");
    ExtractTransferData(set, 12, 3, 25);
    EXPECT_EQ(set.DataStrColGrid.RowCount(), 2);
}

TEST(Extraction, ShortRecordsReadTheirMissingFieldsAsEmpty)
{
    ProgramDir dir;
    // A customer record that ends after its amount, and one without group flags.
    std::string data;
    AppendRecord(data, {"#1", "X1", "NAME", "T", "1", "900"});
    AppendRecord(data, {"#2", "X2", "NAME", "T", "1", "800", "B", "0001", "S", "001"});
    WriteBytes(dir.data("Custom"), data);
    WriteBytes(dir.data("Regist"), std::string("123\r\n\0", 6));
    TransferDataSet set;
    ExtractTransferData(set, 0, 1, 1);
    EXPECT_EQ(set.IraiCode, "123");
    EXPECT_EQ(set.DataStrColGrid.RowCount(), 3);
    EXPECT_EQ(set.DataStrColGrid.Cell(dcBankCode, 1), "");
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcAmount, 1), "1700");
    ExtractTransferData(set, 10, 1, 1);
    EXPECT_EQ(set.DataStrColGrid.RowCount(), 2);
    EXPECT_TRUE(set.DataStrColGrid.IsRowEmpty(1));
}

// The fields of a customer are read in place, as the record reader splits
// them: at CR LF, a lone CR or a lone LF, wherever in the record the line end
// falls (in blocks of 16 bytes, a CR LF may stand across two of them), a
// line end after the last field adding none. Records of every length, up to
// the reader's 1,024 bytes, and a master larger than one block of the file.
TEST(Extraction, FieldsAreTakenAtEveryKindOfLineEndWhereverItFalls)
{
    ProgramDir dir;
    std::mt19937 rng(7);
    std::string master;
    std::vector<std::vector<std::string>> records;
    for (int i = 0; i < 20000; ++i) {
        std::string record;
        const int fields = 1 + int(rng() % 20);  // the twenty; the facts after them are tested on their own
        const int width = i % 100 == 0 ? 45 : 9; // now and then the longest records
        for (int f = 0; f < fields; ++f) {
            const int length = int(rng() % unsigned(width));
            for (int k = 0; k < length; ++k)
                record += char('A' + rng() % 26);
            const unsigned end = rng() % 7;
            if (f + 1 == fields && end == 6)
                break; // the last field without a line end
            record += end % 3 == 0 ? "\r" : end % 3 == 1 ? "\n" : "\r\n";
        }
        record.resize(std::min<std::size_t>(record.size(), kMaxReaderRecord));
        master += record;
        master += '\0';
        SplitFields(record, records.emplace_back());
    }
    ASSERT_GT(master.size(), std::size_t(1) << 20);
    WriteBytes(dir.data("Custom"), master);
    for (const int group : {0, 12}) {
        TransferDataSet set;
        ExtractTransferData(set, group, 1, 1);
        const TStrColGrid& g = set.DataStrColGrid;
        int n = 0;
        for (std::vector<std::string> r : records) {
            r.resize(CustomerRecord::kFieldCount);
            if (group > 0 && r[std::size_t(group)].empty())
                continue;
            ++n;
            const std::vector<std::string> expected = {
                "#" + std::to_string(n), r[ufCustomNo],   r[ufAccountName], r[ufShubetsu], r[ufAccount],  r[ufSeikyuu],
                r[ufBankCode],           r[ufShitenCode], r[ufBank],        r[ufShiten],   sj(u"その他"), ""};
            for (int c = 0; c < kDetailColumns; ++c)
                ASSERT_EQ(g.CellText(c, n), expected[std::size_t(c)])
                    << "group " << group << " row " << n << " col " << c;
        }
        EXPECT_EQ(g.RowCount(), n + 1);
    }
}

TEST(Extraction, AnUnreadableRecordEndsWithAFileErrorAfterTheFinalSteps)
{
    ProgramDir dir;
    // A set of an earlier extraction: three rows, current row 3.
    SaveCustomerMaster(dir.data("Custom"),
                       {customer("A1", "100", {}), customer("A2", "200", {}), customer("A3", "300", {})});
    TransferDataSet set;
    ExtractTransferData(set, 0, 1, 1);
    set.DataStrColGrid.PlaceCurrentCell(dcSeikyuu, 3);
    ASSERT_EQ(set.TotalStrColGrid.Cell(tcAmount, 1), "600");

    // Now the third record is longer than the reader takes.
    std::string data;
    AppendRecord(data, customer("B1", "900", {}).ToFields());
    AppendRecord(data, customer("B2", "-1", {}).ToFields());
    AppendRecord(data, {std::string(2000, 'x')});
    AppendRecord(data, customer("B4", "50", {}).ToFields());
    WriteBytes(dir.data("Custom"), data);
    int shown = -1;
    int states = 0;
    set.OnShowDetailRow = [&](int r) { shown = r; };
    set.OnStateChanged = [&] { ++states; };
    EXPECT_THROW(ExtractTransferData(set, 0, 1, 1), EInOutError);

    // The rows read so far are on display, and everything describes them.
    expectRows(set, {detailRow(1, customer("B1", "900", {})), detailRow(2, customer("B2", "-1", {}))}, {true, false});
    const TStrColGrid& g = set.DataStrColGrid;
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcCount, 1), "1");
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcAmount, 1), "900");
    EXPECT_EQ(g.Col(), dcSeikyuu);
    EXPECT_EQ(g.EnteredText, g.Cell(g.Col(), g.Row()));
    EXPECT_EQ(shown, g.Row());
    EXPECT_GT(states, 0);
}

// A company master that cannot be read counts as a missing one: the
// requester stays empty and the customers are still extracted.
TEST(Extraction, AnUnreadableCompanyMasterCountsAsMissing)
{
    ProgramDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.data("Regist")));
    SaveCustomerMaster(dir.data("Custom"), {customer("A1", "100", {}), customer("A2", "0", {})});
    TransferDataSet set;
    set.IraiCode = "old";
    ASSERT_NO_THROW(ExtractTransferData(set, 0, 4, 10));
    EXPECT_EQ(set.IraiCode, "");
    EXPECT_EQ(set.IraiName, "");
    expectHeader(set, std::vector<std::string>(kHeaderColumns));
    expectRows(set, {detailRow(1, customer("A1", "100", {})), detailRow(2, customer("A2", "0", {}))}, {true, false});
    EXPECT_EQ(set.TotalStrColGrid.Cell(tcAmount, 1), "100");
}

// The same for a company master the user may not read, in a child process
// run as an unprivileged user (root reads any file).
TEST(Extraction, ACompanyMasterTheUserMayNotReadCountsAsMissing)
{
    namespace fs = std::filesystem;
    ProgramDir dir;
    fs::permissions(dir.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    CompanyMaster master;
    master[0] = company("1111111111", true);
    SaveCompanyMaster(dir.data("Regist"), master);
    fs::permissions(dir.data("Regist"), fs::perms::owner_read | fs::perms::owner_write);
    SaveCustomerMaster(dir.data("Custom"), {customer("A1", "100", {}), customer("A2", "0", {})});
    fs::permissions(dir.data("Custom"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports by its exit code only.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(10);
        if (::access(dir.data("Regist").c_str(), R_OK) == 0)
            ::_exit(11); // the file is still readable: the test would prove nothing
        try {
            TransferDataSet set;
            ExtractTransferData(set, 0, 4, 10);
            const bool ok = set.IraiCode.empty() && set.HeaderStrColGrid.Cell(hcBank, 1).empty() &&
                            set.DataStrColGrid.RowCount() == 3 && set.DataStrColGrid.Cell(dcCustomNo, 2) == "A2" &&
                            set.TotalStrColGrid.Cell(tcAmount, 1) == "100";
            ::_exit(ok ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong set, 2: the extraction failed, 10/11: no unprivileged child";
}

// The customers' facts in the extraction: who is taken in the withdrawal
// month, what the 新規 column says, what is added for a carried amount, and
// who is left out and told.
TEST(Extraction, TheCustomersFactsDecideWhoIsTakenAndHow)
{
    ProgramDir dir;
    struct Case {
        const char* what;
        CustomerRecord customer;
        bool taken;
        const char16_t* shinki; // the 新規 column of a row taken
        const char* amount;     // and its amount
        const char* carry;      // and its carried part
    };
    auto with = [](CustomerRecord c, std::initializer_list<std::pair<int, const char*>> facts) {
        for (const auto& [field, value] : facts)
            c.Field(field) = value;
        return c;
    };
    const CustomerRecord base = customer("A1", "1000", {3});
    const std::vector<Case> cases = {
        {"nothing known", base, true, u"その他", "1000", ""},
        {"new", with(base, {{ufShinki, "1"}}), true, u"新規", "1000", ""},
        {"changed", with(base, {{ufShinki, "2"}}), true, u"変更", "1000", ""},
        {"stopped", with(base, {{ufStop, "1"}, {ufStopNote, "X"}}), false, u"", "", ""},
        {"billed in March", with(base, {{ufMonths, "3,9"}}), true, u"その他", "1000", ""},
        {"not billed in March", with(base, {{ufMonths, "4,10"}}), false, u"", "", ""},
        {"要確認", with(base, {{ufCheckCode, "2"}, {ufCheckDate, "20270127"}}), false, u"", "", ""},
        {"carried", with(base, {{ufCarry, "350"}, {ufCarryDate, "20270127"}}), true, u"その他", "1350", "350"},
        {"carried, nothing of his own", with(customer("A1", "", {3}), {{ufCarry, "350"}}), true, u"その他", "350",
         "350"},
        {"carried, new", with(base, {{ufShinki, "1"}, {ufCarry, "5"}}), true, u"新規", "1005", "5"},
        {"carried, stopped", with(base, {{ufStop, "1"}, {ufCarry, "350"}}), false, u"", "", ""},
        {"a damaged mark is read as none", with(base, {{ufShinki, "9"}}), true, u"その他", "1000", ""},
        {"damaged months are every month", with(base, {{ufMonths, "13"}}), true, u"その他", "1000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveCustomerMaster(dir.data("Custom"), {customer("A0", "10", {3}), c.customer, customer("A9", "20", {})});
        TransferDataSet set;
        const ExtractionReport report = ExtractTransferData(set, 9 + 3, 3, 27);
        const TStrColGrid& g = set.DataStrColGrid;
        ASSERT_EQ(g.RowCount(), c.taken ? 3 : 2);
        EXPECT_EQ(g.Cell(dcCustomNo, 1), "A0");
        EXPECT_EQ(g.Cell(dcShinki, 1), sj(u"その他"));
        if (!c.taken)
            continue;
        EXPECT_EQ(g.Cell(dcDataNo, 2), "#2");
        EXPECT_EQ(g.Cell(dcShinki, 2), sj(c.shinki));
        EXPECT_EQ(g.Cell(dcSeikyuu, 2), c.amount);
        EXPECT_EQ(g.Cell(dcCarry, 2), c.carry);
        EXPECT_EQ(set.TotalStrColGrid.Cell(tcAmount, 1), std::to_string(10 + std::stoi(c.amount)));
        EXPECT_EQ(report.carried, *c.carry ? 1u : 0u);
    }
}

TEST(Extraction, TheReportCountsWhoWasLeftOutAndNamesTheDamagedFacts)
{
    ProgramDir dir;
    std::vector<CustomerRecord> list;
    for (int i = 1; i <= 9; ++i)
        list.push_back(customer(("A" + std::to_string(i)).c_str(), "100", {}));
    list[0].Stop = "1";
    list[1].Months = "1,2";
    list[2].CheckCode = "4";
    list[2].CheckDate = "20270227";
    list[3].CheckCode = "2";
    list[4].Carry = "50";
    list[5].Carry = "70";
    list[6].Months = "x";
    list[7].CustomNo.clear();
    list[7].Shinki = "7";
    list[7].CarryDate = "20270101";
    SaveCustomerMaster(dir.data("Custom"), list);
    TransferDataSet set;
    const ExtractionReport report = ExtractTransferData(set, 0, 3, 27);
    EXPECT_EQ(set.DataStrColGrid.RowCount(), 1 + 5);
    EXPECT_EQ(report.stopped, 1u);
    EXPECT_EQ(report.notThisMonth, 1u);
    EXPECT_EQ(report.carried, 2u);
    EXPECT_EQ(report.carriedAmount, 120);
    ASSERT_EQ(report.needsCheck.size(), 2u);
    const CheckedCustomer& c = report.needsCheck[0];
    EXPECT_EQ(c.record, 3u);
    EXPECT_EQ(c.CustomNo, "A3");
    EXPECT_EQ(c.AccountName, list[2].AccountName);
    EXPECT_EQ(c.Account, list[2].Account);
    EXPECT_EQ(c.Seikyuu, "100");
    EXPECT_EQ(c.code, '4');
    EXPECT_EQ(c.date, 20270227);
    EXPECT_EQ(report.needsCheck[1].record, 4u);
    EXPECT_EQ(report.needsCheck[1].date, 0);
    EXPECT_EQ(report.factProblemCount, 3u);
    EXPECT_EQ(report.factProblems,
              (std::vector<QString>{QStringLiteral("7件目（顧客番号 A7）: 請求月「x」が正しくありません"),
                                    QStringLiteral("8件目: 新規区分「7」が正しくありません"),
                                    QStringLiteral("8件目: 前月繰越がないのに繰越日「20270101」があります")}));
}

// A master of the earlier layout (twenty fields) is a master of customers of
// whom nothing is known: each taken, その他, no carried amount.
TEST(Extraction, AMasterOfTheEarlierLayoutIsTakenWhole)
{
    ProgramDir dir;
    std::string bytes;
    for (int i = 1; i <= 3; ++i) {
        std::vector<std::string> f = customer(("A" + std::to_string(i)).c_str(), "100", {1}).ToFields();
        f.resize(kPlainCustomerFields);
        f[ufDataNo] = "#" + std::to_string(i);
        AppendRecord(bytes, f);
    }
    WriteBytes(dir.data("Custom"), bytes);
    TransferDataSet set;
    const ExtractionReport report = ExtractTransferData(set, 10, 8, 27);
    ASSERT_EQ(set.DataStrColGrid.RowCount(), 4);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(set.DataStrColGrid.Cell(dcShinki, r), sj(u"その他"));
        EXPECT_EQ(set.DataStrColGrid.Cell(dcCarry, r), "");
    }
    EXPECT_EQ(report.factProblemCount, 0u);
    EXPECT_TRUE(report.needsCheck.empty());
}
