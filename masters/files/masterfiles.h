#pragma once
// The three master files beside the executable:
//   Regist.dat  the company master: five CompanyRecord slots;
//   Custom.dat  the customer master: one CustomerRecord per customer;
//   Group.dat   the GroupTable: the names of groups #1 to #10.
// All text is CP932 bytes exactly as stored. The file functions take a full
// file path (CompanyMasterPath() etc. give the usual ones); writers replace the
// file whole and atomically (a failed write leaves the old file) and create it
// when it is missing. Loaders give an empty master for a missing or empty file
// and throw EInOutError for a file that cannot be read (or holds a record
// longer than 16,384 bytes); no field is checked on reading.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin {

class TStrColGrid;

// Bare names of the master data files.
inline constexpr std::string_view kCompanyMasterName = "Regist";
inline constexpr std::string_view kCustomerMasterName = "Custom";
inline constexpr std::string_view kGroupTableName = "Group";
std::string CompanyMasterPath();  // DataFilePath("Regist")
std::string CustomerMasterPath(); // DataFilePath("Custom")
std::string GroupTablePath();     // DataFilePath("Group")

// The preferred mark "◯" of a company slot, in CP932.
inline constexpr std::string_view kDefaultMark = "\x81\xFC";

// Field numbers of a company record.
enum CompanyField : int {
    cfIraiCode = 0,
    cfBank = 1,
    cfShiten = 2,
    cfShubetsu = 3,
    cfAccount = 4,
    cfDefaultMark = 5,
    cfFileName = 6,
    cfIraiName = 7,
    cfBankCode = 8,
    cfShitenCode = 9,
};

struct CompanyRecord {
    static constexpr int kFieldCount = 10;

    std::string IraiCode;    // requester code, digits
    std::string Bank;        // bank name of the company's account
    std::string Shiten;      // branch name
    std::string Shubetsu;    // account type text, one for the company's account (foundation/accounttypes.h)
    std::string Account;     // account number
    std::string DefaultMark; // "◯" for the preferred slot, else empty
    std::string FileName;    // floppy file name
    std::string IraiName;    // requester name
    std::string BankCode;    // 4 digits
    std::string ShitenCode;  // 3 digits

    // Missing trailing fields read as empty; fields beyond the tenth are ignored.
    static CompanyRecord FromFields(const std::vector<std::string>& fields);
    std::vector<std::string> ToFields() const; // always ten fields
    const std::string& Field(int i) const;     // i = 0..9
    std::string& Field(int i);
    // A slot is used when any of its fields is non-empty.
    bool IsUsed() const;

    friend bool operator==(const CompanyRecord&, const CompanyRecord&) = default;
};

// The five slots of the company master, slot #n at index n - 1.
inline constexpr int kCompanySlotCount = 5;
using CompanyMaster = std::array<CompanyRecord, kCompanySlotCount>;

// Field numbers of a customer record.
enum CustomerField : int {
    ufDataNo = 0,
    ufCustomNo = 1,
    ufAccountName = 2,
    ufShubetsu = 3,
    ufAccount = 4,
    ufSeikyuu = 5,
    ufBank = 6,
    ufBankCode = 7,
    ufShiten = 8,
    ufShitenCode = 9,
    ufGroup1 = 10, // group #n is field 9 + n
    ufGroup10 = 19,
    // What the program knows of the customer from month to month, appended
    // after the twenty fields of the earlier layout (masters/files/customerfacts.h).
    ufShinki = 20,    // "1" new (first debit to come), "2" account changed, "" neither
    ufCheckCode = 21, // result code "2", "3" or "4" that asks for a check (要確認), or ""
    ufCheckDate = 22, // the withdrawal day of that result, YYYYMMDD
    ufStop = 23,      // "1": stopped by hand (停止)
    ufStopNote = 24,  // the note given with the stop
    ufMonths = 25,    // billing months "1,4,7,10"; "" every month
    ufCarry = 26,     // amount carried over to the next regular debit (前月繰越), digits
    ufCarryDate = 27, // the withdrawal day of the result it came from, YYYYMMDD
};

// The fields of the earlier layout, which every record begins with.
inline constexpr int kPlainCustomerFields = 20;

inline constexpr int kGroupCount = 10;

struct CustomerRecord {
    // Every field a record of this version holds: the twenty of the earlier
    // layout and the eight facts after them.
    static constexpr int kFieldCount = 28;

    std::string DataNo;                         // "#1", "#2", ... (the record's position)
    std::string CustomNo;                       // customer number
    std::string AccountName;                    // depositor name
    std::string Shubetsu;                       // account type text
    std::string Account;                        // account number
    std::string Seikyuu;                        // amount in yen, digits
    std::string Bank;                           // bank name
    std::string BankCode;                       // 4 digits
    std::string Shiten;                         // branch name
    std::string ShitenCode;                     // 3 digits
    std::array<std::string, kGroupCount> Group; // Group[n - 1]: "1" = member of group #n
    // The facts, as stored (fields 20 to 27).
    std::string Shinki;
    std::string CheckCode;
    std::string CheckDate;
    std::string Stop;
    std::string StopNote;
    std::string Months;
    std::string Carry;
    std::string CarryDate;

    // The flag of group #n (n = 1..10); an empty text for any other n.
    const std::string& GroupFlag(int n) const;
    // Sets group #n's flag to "1" or empty (n = 1..10; other n are ignored).
    void SetMember(int n, bool member);

    static CustomerRecord FromFields(const std::vector<std::string>& fields);
    std::vector<std::string> ToFields() const; // always kFieldCount fields
    const std::string& Field(int i) const;     // i = 0..27
    std::string& Field(int i);

    friend bool operator==(const CustomerRecord&, const CustomerRecord&) = default;
};

// True when the customer belongs to group #n: field 9 + n is non-empty
// (n = 1..10; false for any other n).
bool IsMember(const CustomerRecord& customer, int n);

// The names of groups #1 .. #10, group #n at index n - 1.
using GroupTable = std::array<std::string, kGroupCount>;

// ---- Regist.dat -----------------------------------------------------------
// The records of the file as they stand (none for a missing or empty file).
std::vector<CompanyRecord> ReadCompanyRecords(const std::string& path);
// Record n fills slot n; missing slots are empty, records beyond the fifth
// are ignored. A missing or empty file gives five empty slots.
CompanyMaster LoadCompanyMaster(const std::string& path);
// Writes all five slots in order, empty ones as ten empty fields (21 bytes).
void SaveCompanyMaster(const std::string& path, const CompanyMaster& master);
// The record for a new request set: the first record with a DefaultMark; with
// no mark the first record, even an empty one; none for no records.
std::optional<CompanyRecord> ChooseCompanyRecord(const std::vector<CompanyRecord>& records);

// ---- Custom.dat -----------------------------------------------------------
std::vector<CustomerRecord> LoadCustomerMaster(const std::string& path);
// One record per customer in order; field 0 is written as "#" and the
// 1-based position, whatever DataNo holds.
void SaveCustomerMaster(const std::string& path, const std::vector<CustomerRecord>& customers);

// ---- Group.dat ------------------------------------------------------------
// Record n is the name of group #n; missing records give empty names, records
// beyond the tenth are ignored.
GroupTable LoadGroupTable(const std::string& path);
// Ten records of one field each.
void SaveGroupTable(const std::string& path, const GroupTable& names);

// ---- Bytes (the file contents, for callers that hold them) ------------------
// A field holding CR, LF or NUL cannot be stored: EInOutError naming the
// record and the field. The Save functions then add the file's name and leave
// the file as it was.
std::string CompanyMasterBytes(const CompanyMaster& master);
std::string CustomerMasterBytes(const std::vector<CustomerRecord>& customers);
std::string GroupTableBytes(const GroupTable& names);
// Splits file contents into records of fields (bytes after the last NUL are
// ignored). EInOutError for a record longer than 16,384 bytes.
std::vector<std::vector<std::string>> ParseRecords(std::string_view bytes);

// ---- Grids of the editors ---------------------------------------------------
// Company editor grid: column 0 holds the slot labels, columns 1..10 the ten
// fields, row n is slot #n (saved without the fixed column).
CompanyRecord CompanyRecordFromGrid(const TStrColGrid& grid, int row);
void CompanyRecordToGrid(TStrColGrid& grid, int row, const CompanyRecord& record);
// Customer editor grid: column i holds field i (0..27), one customer per data
// row (saved with the fixed column).
CustomerRecord CustomerRecordFromGrid(const TStrColGrid& grid, int row);
void CustomerRecordToGrid(TStrColGrid& grid, int row, const CustomerRecord& record);
// Group editor grid: row n (1..10), column 1 holds the name of group #n.
GroupTable GroupTableFromGrid(const TStrColGrid& grid);
void GroupTableToGrid(TStrColGrid& grid, const GroupTable& names);

} // namespace kelbrin
