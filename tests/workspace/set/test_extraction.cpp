#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "testdir.h"
#include "workspace/set/extraction.h"
#include "workspace/set/transferdataset.h"

#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::WriteBytes;

namespace {

std::string sj(const char16_t* s) { return sjis::fromUnicode(QString::fromUtf16(s)); }

CompanyRecord company(const char* code, bool preferred)
{
    CompanyRecord c;
    c.IraiCode = code;
    c.Bank = "BANK" + std::string(code);
    c.Shiten = "SHITEN";
    c.Shubetsu = sj(u"普通");
    c.Account = "1234567";
    c.DefaultMark = preferred ? std::string(kDefaultMark) : std::string();
    c.FileName = "FD0001";
    c.IraiName = "ﾃｽﾄ";
    c.BankCode = "0001";
    c.ShitenCode = "002";
    return c;
}

CustomerRecord customer(const char* no, const char* amount, std::initializer_list<int> groups)
{
    CustomerRecord r;
    r.CustomNo = no;
    r.AccountName = sj(u"ﾔﾏﾀﾞ ﾀﾛｳ");
    r.Shubetsu = sj(u"当座");
    r.Account = "7654321";
    r.Seikyuu = amount;
    r.Bank = "B";
    r.BankCode = "0009";
    r.Shiten = "S";
    r.ShitenCode = "010";
    for (int g : groups)
        r.SetMember(g, true);
    return r;
}

} // namespace

TEST(Extraction, GroupThreeTakesItsMembersInMasterOrder)
{
    ProgramDir dir;
    CompanyMaster master;
    master[0] = company("1111111111", false);
    master[1] = company("2222222222", true);
    SaveCompanyMaster(dir.data("Regist"), master);
    SaveCustomerMaster(dir.data("Custom"), {customer("A1", "1000", {3}), customer("A2", "500", {1}),
                                            customer("A3", "", {3, 10}), customer("A4", "0", {3}),
                                            customer("A5", "2500", {3})});
    TransferDataSet set;
    int shown = -1;
    set.OnShowDetailRow = [&](int r) { shown = r; };
    ExtractTransferData(set, 9 + 3, 3, 27);

    EXPECT_EQ(set.MonthText, "3");
    EXPECT_EQ(set.DayText, "27");
    EXPECT_EQ(set.IraiCode, "2222222222");
    EXPECT_EQ(set.IraiName, "ﾃｽﾄ");
    EXPECT_EQ(set.HeaderStrColGrid.Cell(hcBank, 1), "BANK2222222222");
    EXPECT_EQ(set.HeaderStrColGrid.Cell(hcBankCode, 1), "0001");
    EXPECT_EQ(set.HeaderStrColGrid.Cell(hcShitenCode, 1), "002");
    EXPECT_EQ(set.HeaderStrColGrid.Cell(hcShubetsu, 1), sj(u"普通"));
    EXPECT_EQ(set.HeaderStrColGrid.Cell(hcFileName, 1), "FD0001");

    const TStrColGrid& g = set.DataStrColGrid;
    ASSERT_EQ(g.RowCount(), 5);
    const char* numbers[] = {"A1", "A3", "A4", "A5"};
    const bool payable[] = {true, false, false, true};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(g.Cell(dcDataNo, r), "#" + std::to_string(r));
        EXPECT_EQ(g.Cell(dcCustomNo, r), numbers[r - 1]);
        EXPECT_EQ(g.Cell(dcBankCode, r), "0009");
        EXPECT_EQ(g.Cell(dcShitenCode, r), "010");
        EXPECT_EQ(g.Cell(dcBank, r), "B");
        EXPECT_EQ(g.Cell(dcShiten, r), "S");
        EXPECT_EQ(g.Cell(dcShinki, r), sj(u"その他"));
        EXPECT_EQ(g.GetCellColor(dcShinki, r), payable[r - 1] ? clWhite : clAqua);
    }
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
        all.push_back(customer("C", i % 5 == 0 ? "" : "100", {}));
    SaveCustomerMaster(dir.data("Custom"), all);
    TransferDataSet set;
    ExtractTransferData(set, 0, 12, 1);
    EXPECT_EQ(set.IraiCode, "");
    EXPECT_EQ(set.HeaderStrColGrid.Cell(hcBank, 1), "");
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

TEST(Extraction, AnUnreadableRecordEndsWithAFileError)
{
    ProgramDir dir;
    std::string data;
    AppendRecord(data, {"#1", "X1", "NAME", "T", "1", "900"});
    AppendRecord(data, {std::string(2000, 'x')});
    WriteBytes(dir.data("Custom"), data);
    TransferDataSet set;
    EXPECT_THROW(ExtractTransferData(set, 0, 1, 1), EInOutError);
    EXPECT_EQ(set.DataStrColGrid.Cell(dcCustomNo, 1), "X1");
}
