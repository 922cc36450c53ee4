// The master files: company slots, customers with their groups, group names.
#include "masters/files/masterfiles.h"

#include "controls/gridmodel/strcolgrid.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/sjis.h"
#include "guards.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace kelbrin;
using kelbrin::test::B;
using kelbrin::test::readBytes;
using kelbrin::test::TempDir;
using kelbrin::test::writeBytes;

namespace {

// Literals in this source are UTF-8, while the records hold Shift-JIS bytes, so Japanese text goes
// through here before it is stored in or compared with a field.
std::string sj(const char* utf8) { return sjis::fromUnicode(QString::fromUtf8(utf8)); }

// Ten fields of nothing but CR LF, then the NUL that closes the record: 10 × 2 + 1 = 21 bytes.
const std::string kEmptySlot = B("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\0");

// Builds a used record in which only the code and the default mark vary. The byte strings in the
// slot test below spell out these same values, so a change here must be made there too.
CompanyRecord company(const char* code, bool preferred = false)
{
    CompanyRecord r;
    r.IraiCode = code;
    r.Bank = sj("ｻｸﾗ");
    r.Shiten = sj("ﾎﾝﾃﾝ");
    r.Shubetsu = sj("普通");
    r.Account = "1234567";
    r.DefaultMark = preferred ? std::string(kDefaultMark) : "";
    r.FileName = "FD0001";
    r.IraiName = sj("ｶ)ﾔﾏﾀﾞｼｮｳｼﾞ");
    r.BankCode = "0009";
    r.ShitenCode = "001";
    return r;
}

// Gives each test its own directory and makes it look like the program's directory. The order of
// the two members matters: exe is initialised from dir, and it is destroyed first, while the
// directory still exists.
class MasterFiles : public ::testing::Test {
protected:
    TempDir dir;
    kelbrin::test::ExecutablePathGuard exe{dir.file("Tovane")};
};

} // namespace

// The three path functions take their directory from the executable path that the fixture sets.
// The other tests rely on this to keep their files inside the temporary directory.
TEST_F(MasterFiles, PathsAreBesideTheExecutable)
{
    EXPECT_EQ(CompanyMasterPath(), dir.file("Regist.dat"));
    EXPECT_EQ(CustomerMasterPath(), dir.file("Custom.dat"));
    EXPECT_EQ(GroupTablePath(), dir.file("Group.dat"));
}

TEST_F(MasterFiles, CompanyMasterIsFiveSlotsWithEmptySlotsOf21Bytes)
{
    CompanyMaster master;
    // Slots 1 and 3 are filled and 2, 4 and 5 stay at their defaults, so there is an empty slot
    // both between used ones and at the end.
    master[0] = company("0123456789");
    master[2] = company("2222222222", true);
    SaveCompanyMaster(CompanyMasterPath(), master);
    const std::string bytes = readBytes(CompanyMasterPath());
    EXPECT_EQ(kEmptySlot.size(), 21u);
    // The expected bytes are spelled out rather than built with sj, so the check does not lean on
    // the conversion it would otherwise share. The empty field after 1234567 is the default mark
    // of a company that is not preferred.
    const std::string full = "0123456789\r\n\xBB\xB8\xD7\r\n\xCE\xDD\xC3\xDD\r\n\x95\x81\x92\xCA\r\n1234567\r\n\r\n"
                             "FD0001\r\n\xB6)\xD4\xCF\xC0\xDE\xBC\xAE\xB3\xBC\xDE\r\n0009\r\n001\r\n" +
                             std::string(1, '\0');
    // The same layout with the mark present: 81 FC stands where the first record has an empty
    // field.
    const std::string preferred = "2222222222\r\n\xBB\xB8\xD7\r\n\xCE\xDD\xC3\xDD\r\n\x95\x81\x92\xCA\r\n1234567\r\n"
                                  "\x81\xFC\r\nFD0001\r\n\xB6)\xD4\xCF\xC0\xDE\xBC\xAE\xB3\xBC\xDE\r\n0009\r\n001\r\n" +
                                  std::string(1, '\0');
    // Empty slots are written out and not skipped. Without them the company in slot 3 would come
    // back in slot 2.
    EXPECT_EQ(bytes, full + kEmptySlot + preferred + kEmptySlot + kEmptySlot);

    EXPECT_EQ(LoadCompanyMaster(CompanyMasterPath()), master);
    EXPECT_FALSE(master[1].IsUsed());
    EXPECT_TRUE(master[0].IsUsed());
}

TEST_F(MasterFiles, CompanyMasterFromShortOrMissingFiles)
{
    // Missing and empty files: five empty slots.
    EXPECT_EQ(LoadCompanyMaster(CompanyMasterPath()), CompanyMaster{});
    writeBytes(CompanyMasterPath(), "");
    EXPECT_EQ(LoadCompanyMaster(CompanyMasterPath()), CompanyMaster{});
    // ReadCompanyRecords returns just the records the file holds, while LoadCompanyMaster fills up
    // to five slots. For an empty file that is none against five.
    EXPECT_TRUE(ReadCompanyRecords(CompanyMasterPath()).empty());

    // A short record, a record with surplus fields, and nothing after.
    writeBytes(CompanyMasterPath(), B("111\r\nBANK\r\n\0"
                                      "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n\0"));
    // The literal above is broken after its first NUL because "\0" followed directly by the digit
    // 1 in the same literal would be read as a single octal escape.
    const CompanyMaster master = LoadCompanyMaster(CompanyMasterPath());
    EXPECT_EQ(master[0].IraiCode, "111");
    EXPECT_EQ(master[0].Bank, "BANK");
    // The first record has two fields; those it lacks are read as empty strings.
    EXPECT_EQ(master[0].ShitenCode, "");
    // The second record has eleven fields. The ten that the record knows are kept and the eleventh
    // is dropped.
    EXPECT_EQ(master[1].ToFields(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_FALSE(master[2].IsUsed());
    // The closing NUL ends the second record and does not start a third, empty one.
    EXPECT_EQ(ReadCompanyRecords(CompanyMasterPath()).size(), 2u);
}

TEST_F(MasterFiles, ChooseCompanyRecord)
{
    // Without any records there is nothing to fall back on, so the result holds no value.
    EXPECT_FALSE(ChooseCompanyRecord({}).has_value());
    // No mark: the first record, even an empty one.
    std::vector<CompanyRecord> records(5);
    // Slot 1 is left empty and slot 2 is filled but not marked. The unused record returned below
    // shows that the choice falls on the first slot, not on the first one in use.
    records[1] = company("1");
    ASSERT_TRUE(ChooseCompanyRecord(records).has_value());
    EXPECT_FALSE(ChooseCompanyRecord(records)->IsUsed());
    // Slot 3 marked wins over filled slots 1 and 2.
    records[0] = company("0");
    records[2] = company("3", true);
    // Slot 5 is marked as well, so the expected "3" also shows that the first of several marked
    // records wins.
    records[4] = company("5", true);
    EXPECT_EQ(ChooseCompanyRecord(records)->IraiCode, "3");
    // As read from the file.
    CompanyMaster master;
    // The vector was made with five records, exactly as many as the master has slots; a longer one
    // would write past its end.
    std::copy(records.begin(), records.end(), master.begin());
    SaveCompanyMaster(CompanyMasterPath(), master);
    EXPECT_EQ(ChooseCompanyRecord(ReadCompanyRecords(CompanyMasterPath()))->IraiCode, "3");
}

TEST_F(MasterFiles, CustomerInGroupsOneAndTen)
{
    CustomerRecord c;
    c.DataNo = "#7"; // renumbered on writing
    c.AccountName = sj("ﾔﾏﾀﾞ ﾀﾛｳ");
    c.Shubetsu = sj("当座");
    c.Account = "7654321";
    c.BankCode = "0001";
    c.ShitenCode = "002";
    // Groups are numbered from 1 and their flags are stored from index 0. The first and the last
    // group together catch a shift by one in either direction.
    c.SetMember(1, true);
    c.SetMember(10, true);
    EXPECT_TRUE(IsMember(c, 1));
    EXPECT_TRUE(IsMember(c, 10));
    for (int n = 2; n <= 9; ++n)
        EXPECT_FALSE(IsMember(c, n)) << n;
    // The numbers on either side of 1 to 10 belong to no group and give false.
    EXPECT_FALSE(IsMember(c, 0));
    EXPECT_FALSE(IsMember(c, 11));

    SaveCustomerMaster(CustomerMasterPath(), {c});
    // No customer number, amount, bank or branch name: fields 1, 5, 6, 8
    // empty; and nothing known of him yet: the eight facts empty.
    const std::string expected = "#1\r\n\r\n\xD4\xCF\xC0\xDE \xC0\xDB\xB3\r\n\x93\x96\x8D\xC0\r\n7654321\r\n\r\n\r\n"
                                 "0001\r\n\r\n002\r\n"
                                 "1\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n1\r\n"
                                 "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n" +
                                 std::string(1, '\0');
    // The field numbers in the comment above count from 0, with the data number as field 0. Ten
    // customer fields, ten group flags and eight facts make 28 fields before the NUL.
    EXPECT_EQ(readBytes(CustomerMasterPath()), expected);

    const auto back = LoadCustomerMaster(CustomerMasterPath());
    ASSERT_EQ(back.size(), 1u);
    // The number comes from the position in the list, so the "#7" set above is gone.
    EXPECT_EQ(back[0].DataNo, "#1");
    EXPECT_TRUE(IsMember(back[0], 1));
    EXPECT_TRUE(IsMember(back[0], 10));
    EXPECT_FALSE(IsMember(back[0], 5));
    EXPECT_EQ(back[0].Group[9], "1");
}

TEST_F(MasterFiles, CustomerMasterRenumbersAndReadsShortRecords)
{
    // A record that ends after field 9 is a customer in no group; any
    // non-empty flag counts as membership.
    writeBytes(CustomerMasterPath(), B("#1\r\nC1\r\nA\r\nX\r\n1\r\n100\r\nB\r\n0001\r\nS\r\n001\r\n\0"
                                       "#2\r\nC2\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nx\r\n\0"
                                       "#3\r\nC3\r\n\0"));
    auto customers = LoadCustomerMaster(CustomerMasterPath());
    ASSERT_EQ(customers.size(), 3u);
    for (int n = 1; n <= 10; ++n)
        EXPECT_FALSE(IsMember(customers[0], n));
    // In the second record C2 is field 1, nine empty fields follow as fields 2 to 10, and the x is
    // field 11. Group 1 is field 10, so the x is the flag of group 2.
    EXPECT_TRUE(IsMember(customers[1], 2));
    EXPECT_EQ(customers[2].CustomNo, "C3");
    // The third record has two fields in the file, yet the loaded customer gives all 28, the rest
    // being empty.
    EXPECT_EQ(customers[2].ToFields().size(), 28u);

    // Deleting the first customer renumbers the following ones.
    customers.erase(customers.begin());
    SaveCustomerMaster(CustomerMasterPath(), customers);
    const auto back = LoadCustomerMaster(CustomerMasterPath());
    ASSERT_EQ(back.size(), 2u);
    // C2 was "#2" and is now first, so it is written as "#1". The customer number is what
    // identifies a customer across a save; the data number just tells the row.
    EXPECT_EQ(back[0].DataNo, "#1");
    EXPECT_EQ(back[0].CustomNo, "C2");
    EXPECT_EQ(back[1].DataNo, "#2");
    EXPECT_EQ(back[1].CustomNo, "C3");

    // A missing file and an empty one both mean no customers and are not errors, unlike a path
    // that exists but cannot be read.
    EXPECT_TRUE(LoadCustomerMaster(dir.file("missing.dat")).empty());
    writeBytes(CustomerMasterPath(), "");
    EXPECT_TRUE(LoadCustomerMaster(CustomerMasterPath()).empty());
}

TEST_F(MasterFiles, CustomerMasterThroughTheEditorsGridIsByteIdentical)
{
    std::string bytes;
    for (int i = 1; i <= 3; ++i) {
        bytes += "#" + std::to_string(i) + "\r\nC" + std::to_string(i) + "\r\n" + sj("ｶﾅ") + "\r\n" + sj("普通") +
                 "\r\n1234567\r\n" + std::to_string(i * 1000) + "\r\n\r\n0009\r\n\r\n001\r\n";
        // Customer i is in group i alone, so a flag that slips into another column or row changes
        // the bytes.
        for (int g = 1; g <= 10; ++g)
            bytes += (g == i ? "1" : "") + std::string("\r\n");
        // The facts: customer 2 is new, customer 3 stopped in the spring.
        bytes += (i == 2 ? "1" : "") + std::string("\r\n\r\n\r\n") + (i == 3 ? "1\r\n" : "\r\n") + "\r\n" +
                 (i == 3 ? "3,4,5" : "") + "\r\n\r\n\r\n";
        // The NUL is appended as a character. Appending the literal "\0" would add nothing, since
        // it would be taken as an empty C string.
        bytes += '\0';
    }
    writeBytes(CustomerMasterPath(), bytes);
    // The 28 columns are the 28 fields, so the data number sits in column 0. The true passed to
    // load and save keeps that column in the file; the company and group grids pass false.
    TStrColGrid grid(28, 2, 1, 1);
    grid.LoadFromFile(CustomerMasterPath(), true);
    // One title row and three customers: the grid was made with two rows and grew on loading. Grid
    // row r is therefore customers[r - 1].
    ASSERT_EQ(grid.RowCount(), 4);
    const auto customers = LoadCustomerMaster(CustomerMasterPath());
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(CustomerRecordFromGrid(grid, r), customers[r - 1]);
    // Writing numbers the customers from 1. The input is already numbered #1 to #3, which is why
    // the bytes can match exactly.
    EXPECT_EQ(CustomerMasterBytes(customers), bytes);
    grid.SaveToFile(CustomerMasterPath(), true);
    EXPECT_EQ(readBytes(CustomerMasterPath()), bytes);

    EXPECT_EQ(customers[1].Shinki, "1");
    EXPECT_EQ(customers[2].Months, "3,4,5");
    // The way back from records to a grid. It starts from blank cells, so any field that
    // CustomerRecordToGrid left out would be missing from the saved bytes.
    TStrColGrid other(28, 4, 1, 1);
    for (int r = 1; r <= 3; ++r)
        CustomerRecordToGrid(other, r, customers[r - 1]);
    EXPECT_EQ(other.SaveToBytes(true), bytes);
}

TEST_F(MasterFiles, CompanyGridLeavesOutTheSlotLabels)
{
    // Eleven columns are the slot label and the ten fields; six rows are the titles and the five
    // slots.
    TStrColGrid grid(11, 6, 1, 1);
    grid.SetRowTitles({"", "#1", "#2", "#3", "#4", "#5"});
    CompanyMaster master;
    master[1] = company("42", true);
    // The unused slots are copied as well, because each of the five rows must yield its record in
    // the saved bytes.
    for (int n = 1; n <= 5; ++n)
        CompanyRecordToGrid(grid, n, master[n - 1]);
    EXPECT_EQ(grid.SaveToBytes(false), CompanyMasterBytes(master));
    EXPECT_EQ(CompanyRecordFromGrid(grid, 2), master[1]);
    // Copying a record into row 2 leaves the label in column 0 alone.
    EXPECT_EQ(grid.Cell(0, 2), "#2");
}

TEST_F(MasterFiles, GroupTable)
{
    // An empty file: ten empty names.
    writeBytes(GroupTablePath(), "");
    EXPECT_EQ(LoadGroupTable(GroupTablePath()), GroupTable{});

    GroupTable names;
    names[0] = sj("東京");
    names[9] = "VIP";
    SaveGroupTable(GroupTablePath(), names);
    // Each name is a record of one field, so an empty name still takes three bytes: CR LF and NUL.
    // The whole file is 7 + 8 × 3 + 6 = 37 bytes.
    EXPECT_EQ(readBytes(GroupTablePath()),
              B("\x93\x8C\x8B\x9E\r\n\0\r\n\0\r\n\0\r\n\0\r\n\0\r\n\0\r\n\0\r\n\0\r\n\0VIP\r\n\0"));
    EXPECT_EQ(LoadGroupTable(GroupTablePath()), names);

    // The group editor's grid: column 1, rows 1..10, saved without the titles.
    TStrColGrid grid(2, 11, 1, 1);
    grid.LoadFromFile(GroupTablePath(), false);
    EXPECT_EQ(GroupTableFromGrid(grid), names);
    GroupTable other;
    other[4] = "five";
    // The grid still holds the names loaded above, 東京 in row 1 and VIP in row 10. The bytes match
    // only if the empty names overwrite them too.
    GroupTableToGrid(grid, other);
    EXPECT_EQ(grid.SaveToBytes(false), GroupTableBytes(other));

    // A file of three names: the rest are empty; records beyond ten are ignored.
    writeBytes(GroupTablePath(), B("a\r\n\0b\r\n\0\0"));
    // The last NUL in the file stands alone and makes a third record without any field, which is
    // read as an empty name.
    const GroupTable three = LoadGroupTable(GroupTablePath());
    EXPECT_EQ(three[0], "a");
    EXPECT_EQ(three[1], "b");
    EXPECT_EQ(three[2], "");
    EXPECT_EQ(three[9], "");
}

TEST_F(MasterFiles, UnreadableFilesAreErrorsAndFailedWritesKeepTheOldFile)
{
    // A record over the limit.
    writeBytes(CustomerMasterPath(), std::string(16385, 'x') + std::string(1, '\0'));
    EXPECT_THROW(LoadCustomerMaster(CustomerMasterPath()), EInOutError);
    // A directory where the file should be: reading fails, writing fails and
    // leaves the directory.
    std::filesystem::remove(CustomerMasterPath());
    // The customer file written above had to be removed first, as a directory cannot be created
    // over an existing file of that name.
    std::filesystem::create_directory(CustomerMasterPath());
    // Something is at the path, so this is not the missing file that counts as an empty list.
    EXPECT_THROW(LoadCustomerMaster(CustomerMasterPath()), EInOutError);
    EXPECT_THROW(SaveCustomerMaster(CustomerMasterPath(), {CustomerRecord{}}), EInOutError);
    EXPECT_TRUE(std::filesystem::is_directory(CustomerMasterPath()));
    // A missing directory: the write fails.
    EXPECT_THROW(SaveGroupTable(dir.file("none/Group.dat"), GroupTable{}), EInOutError);
}

TEST_F(MasterFiles, TheRecordLimitIsExactly16384Bytes)
{
    struct Case {
        std::size_t length; // bytes before the NUL
        bool accepted;
    };
    // The limit is tried one byte below, on it and one byte above, and once far beyond it.
    const Case cases[] = {{16383, true}, {16384, true}, {16385, false}, {40000, false}};
    for (const Case& c : cases) {
        // One field filling the record, closed by CR LF inside the length.
        const std::string record = std::string(c.length - 2, 'N') + "\r\n";
        // A short valid record comes first, so the file with a 16384-byte record is 9 + 16384 + 1
        // = 16394 bytes long and still accepted: the limit holds for a record and not for the
        // file.
        const std::string bytes = B("#1\r\nC1\r\n\0") + record + std::string(1, '\0');
        if (c.accepted) {
            const auto records = ParseRecords(bytes);
            // Asserted and not just expected, because the next line indexes the second record.
            ASSERT_EQ(records.size(), 2u) << c.length;
            // ParseRecords returns the fields as they stand in the file, here a single one,
            // without filling up to the 28 of a customer.
            EXPECT_EQ(records[1], std::vector<std::string>{std::string(c.length - 2, 'N')});
            writeBytes(CustomerMasterPath(), bytes);
            EXPECT_EQ(LoadCustomerMaster(CustomerMasterPath()).size(), 2u) << c.length;
        } else {
            EXPECT_THROW(ParseRecords(bytes), EInOutError) << c.length;
            writeBytes(CustomerMasterPath(), bytes);
            EXPECT_THROW(LoadCustomerMaster(CustomerMasterPath()), EInOutError) << c.length;
        }
    }
}

TEST_F(MasterFiles, AFieldWithALineBreakOrNulIsNotWrittenAndTheOldFileStays)
{
    // A group name pasted as two lines, an amount ending in a line break, a
    // NUL inside a name: each would shift the records read back.
    struct Case {
        // A std::string and not a const char*, which would end at the NUL in the third case.
        std::string text;
    };
    const Case cases[] = {{"A\rB"}, {"A\nB"}, {B("A\0B")}};
    GroupTable oldNames;
    oldNames[0] = "old";
    SaveGroupTable(GroupTablePath(), oldNames);
    const std::string oldGroups = readBytes(GroupTablePath());
    CustomerRecord customer;
    customer.AccountName = "OLD";
    SaveCustomerMaster(CustomerMasterPath(), {customer, customer});
    const std::string oldCustomers = readBytes(CustomerMasterPath());
    CompanyMaster oldCompany;
    oldCompany[0] = company("1");
    SaveCompanyMaster(CompanyMasterPath(), oldCompany);
    const std::string oldCompanyBytes = readBytes(CompanyMasterPath());
    const std::string tail = "に改行文字または NUL 文字が含まれています";

    for (const Case& c : cases) {
        // PrintToString shows line breaks and NUL as escapes, so a failure message tells the three
        // cases apart.
        const std::string shown = testing::PrintToString(c.text);
        GroupTable names;
        names[2] = c.text;
        try {
            SaveGroupTable(GroupTablePath(), names);
            // Reached only when the save did not throw. The try block stands in for EXPECT_THROW
            // because the text of the error is compared as well.
            ADD_FAILURE() << "group written: " << shown;
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()),
                      GroupTablePath() + " に書き込めません: 3 件目のレコードの 1 番目の項目" + tail)
                << shown;
        }
        EXPECT_EQ(readBytes(GroupTablePath()), oldGroups) << shown;

        CustomerRecord bad = customer;
        // The amount is the sixth field of a customer, counting from 1 as the message does. The
        // sound customer before this one must not be written either.
        bad.Seikyuu = c.text;
        try {
            SaveCustomerMaster(CustomerMasterPath(), {customer, bad});
            ADD_FAILURE() << "customer written: " << shown;
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()),
                      CustomerMasterPath() + " に書き込めません: 2 件目のレコードの 6 番目の項目" + tail)
                << shown;
        }
        EXPECT_EQ(readBytes(CustomerMasterPath()), oldCustomers) << shown;

        CompanyMaster master;
        master[4] = company("5");
        // The company name is the eighth field. The four empty slots before the bad one count as
        // records, so the message names the fifth.
        master[4].IraiName = c.text;
        try {
            SaveCompanyMaster(CompanyMasterPath(), master);
            ADD_FAILURE() << "company written: " << shown;
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()),
                      CompanyMasterPath() + " に書き込めません: 5 件目のレコードの 8 番目の項目" + tail)
                << shown;
        }
        EXPECT_EQ(readBytes(CompanyMasterPath()), oldCompanyBytes) << shown;
    }
}

TEST_F(MasterFiles, AWriteThatFailsPartWayKeepsEveryByteOfTheOldFile)
{
    // Real old files; the new contents stop at the size limit part-way.
    std::vector<CustomerRecord> old(30);
    for (std::size_t i = 0; i < old.size(); ++i) {
        old[i].CustomNo = "OLD" + std::to_string(i);
        old[i].AccountName = sj("ﾌﾙｲ");
    }
    SaveCustomerMaster(CustomerMasterPath(), old);
    GroupTable oldNames;
    // The old contents differ from the new ones in every file, so a partial overwrite would show
    // in the comparison.
    oldNames.fill(std::string(300, 'g'));
    SaveGroupTable(GroupTablePath(), oldNames);
    CompanyMaster oldCompany;
    oldCompany.fill(company("1"));
    SaveCompanyMaster(CompanyMasterPath(), oldCompany);
    const std::string customers = readBytes(CustomerMasterPath());
    const std::string groups = readBytes(GroupTablePath());
    const std::string companies = readBytes(CompanyMasterPath());

    // 500 customers take at least 57 bytes each for their 28 line ends and the NUL, far more than
    // the 1024 allowed below.
    std::vector<CustomerRecord> many(500, old[0]);
    GroupTable names;
    names.fill(std::string(1000, 'n'));
    CompanyMaster master;
    master.fill(company("2"));
    // Five plain records come to 5 × 64 = 320 bytes and would fit under the limit. The long name
    // makes the write fail.
    master[0].IraiName = std::string(5000, 'X');
    {
        // The limit ends with this block, before the files are read back and compared.
        kelbrin::test::FileSizeLimitGuard limit(1024);
        EXPECT_THROW(SaveCustomerMaster(CustomerMasterPath(), many), EInOutError);
        EXPECT_THROW(SaveGroupTable(GroupTablePath(), names), EInOutError);
        EXPECT_THROW(SaveCompanyMaster(CompanyMasterPath(), master), EInOutError);
    }
    EXPECT_EQ(readBytes(CustomerMasterPath()), customers);
    EXPECT_EQ(readBytes(GroupTablePath()), groups);
    EXPECT_EQ(readBytes(CompanyMasterPath()), companies);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // The three master files and nothing else: a failed save must not leave a temporary file
    // beside them.
    EXPECT_EQ(entries, 3);
}
