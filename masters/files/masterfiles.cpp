#include "masters/files/masterfiles.h"

#include "controls/gridmodel/strcolgrid.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"

#include <algorithm>
#include <cstring>

namespace kelbrin {

namespace {

const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

// The records of a master file; none when the file does not exist.
std::vector<std::vector<std::string>> readRecordsOf(const std::string& path)
{
    if (!FileExists(path))
        return {};
    const std::string bytes = ReadWholeFile(path);
    try {
        return ParseRecords(bytes);
    } catch (const EInOutError&) {
        throw EInOutError(path + ": レコードが長すぎます");
    }
}

} // namespace

std::string CompanyMasterPath() { return DataFilePath(kCompanyMasterName); }
std::string CustomerMasterPath() { return DataFilePath(kCustomerMasterName); }
std::string GroupTablePath() { return DataFilePath(kGroupTableName); }

// ---------------------------------------------------------------------------
// CompanyRecord

std::string& CompanyRecord::Field(int i)
{
    switch (i) {
    case cfIraiCode:
        return IraiCode;
    case cfBank:
        return Bank;
    case cfShiten:
        return Shiten;
    case cfShubetsu:
        return Shubetsu;
    case cfAccount:
        return Account;
    case cfDefaultMark:
        return DefaultMark;
    case cfFileName:
        return FileName;
    case cfIraiName:
        return IraiName;
    case cfBankCode:
        return BankCode;
    case cfShitenCode:
        return ShitenCode;
    default:
        throw ERangeError("会社マスタのフィールド番号が範囲外です: " + std::to_string(i));
    }
}

const std::string& CompanyRecord::Field(int i) const { return const_cast<CompanyRecord*>(this)->Field(i); }

CompanyRecord CompanyRecord::FromFields(const std::vector<std::string>& fields)
{
    CompanyRecord r;
    const int n = std::min<int>(kFieldCount, static_cast<int>(fields.size()));
    for (int i = 0; i < n; ++i)
        r.Field(i) = fields[i];
    return r;
}

std::vector<std::string> CompanyRecord::ToFields() const
{
    std::vector<std::string> fields(kFieldCount);
    for (int i = 0; i < kFieldCount; ++i)
        fields[i] = Field(i);
    return fields;
}

bool CompanyRecord::IsUsed() const
{
    for (int i = 0; i < kFieldCount; ++i) {
        if (!Field(i).empty())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// CustomerRecord

std::string& CustomerRecord::Field(int i)
{
    switch (i) {
    case ufDataNo:
        return DataNo;
    case ufCustomNo:
        return CustomNo;
    case ufAccountName:
        return AccountName;
    case ufShubetsu:
        return Shubetsu;
    case ufAccount:
        return Account;
    case ufSeikyuu:
        return Seikyuu;
    case ufBank:
        return Bank;
    case ufBankCode:
        return BankCode;
    case ufShiten:
        return Shiten;
    case ufShitenCode:
        return ShitenCode;
    case ufShinki:
        return Shinki;
    case ufCheckCode:
        return CheckCode;
    case ufCheckDate:
        return CheckDate;
    case ufStop:
        return Stop;
    case ufStopNote:
        return StopNote;
    case ufMonths:
        return Months;
    case ufCarry:
        return Carry;
    case ufCarryDate:
        return CarryDate;
    default:
        if (i >= ufGroup1 && i <= ufGroup10)
            return Group[i - ufGroup1];
        throw ERangeError("請求先マスタのフィールド番号が範囲外です: " + std::to_string(i));
    }
}

const std::string& CustomerRecord::Field(int i) const { return const_cast<CustomerRecord*>(this)->Field(i); }

const std::string& CustomerRecord::GroupFlag(int n) const
{
    if (n < 1 || n > kGroupCount)
        return emptyText();
    return Group[n - 1];
}

void CustomerRecord::SetMember(int n, bool member)
{
    if (n < 1 || n > kGroupCount)
        return;
    Group[n - 1] = member ? "1" : "";
}

CustomerRecord CustomerRecord::FromFields(const std::vector<std::string>& fields)
{
    CustomerRecord r;
    const int n = std::min<int>(kFieldCount, static_cast<int>(fields.size()));
    for (int i = 0; i < n; ++i)
        r.Field(i) = fields[i];
    return r;
}

std::vector<std::string> CustomerRecord::ToFields() const
{
    std::vector<std::string> fields(kFieldCount);
    for (int i = 0; i < kFieldCount; ++i)
        fields[i] = Field(i);
    return fields;
}

bool IsMember(const CustomerRecord& customer, int n) { return !customer.GroupFlag(n).empty(); }

// ---------------------------------------------------------------------------
// Records

std::vector<std::vector<std::string>> ParseRecords(std::string_view bytes)
{
    std::vector<std::vector<std::string>> records;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<std::size_t>(end - p)));
        if (!nul)
            break; // an unterminated tail is no record
        const std::size_t len = static_cast<std::size_t>(nul - p);
        if (len > TStrColGrid::kMaxRecordLength)
            throw EInOutError("レコードが長すぎます");
        SplitFields(std::string_view(p, len), records.emplace_back());
        p = nul + 1;
    }
    return records;
}

std::string CompanyMasterBytes(const CompanyMaster& master)
{
    std::string out;
    std::size_t n = 0;
    for (const CompanyRecord& r : master)
        AppendRecord(out, r.ToFields(), ++n);
    return out;
}

std::string CustomerMasterBytes(const std::vector<CustomerRecord>& customers)
{
    std::string out;
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < customers.size(); ++i) {
        fields = customers[i].ToFields();
        fields[ufDataNo] = "#" + std::to_string(i + 1);
        AppendRecord(out, fields, i + 1);
    }
    return out;
}

std::string GroupTableBytes(const GroupTable& names)
{
    std::string out;
    std::size_t n = 0;
    for (const std::string& name : names)
        AppendRecord(out, std::vector<std::string>{name}, ++n);
    return out;
}

// ---------------------------------------------------------------------------
// Files

std::vector<CompanyRecord> ReadCompanyRecords(const std::string& path)
{
    std::vector<CompanyRecord> out;
    for (const auto& fields : readRecordsOf(path))
        out.push_back(CompanyRecord::FromFields(fields));
    return out;
}

CompanyMaster LoadCompanyMaster(const std::string& path)
{
    CompanyMaster master;
    const auto records = readRecordsOf(path);
    for (std::size_t i = 0; i < records.size() && i < master.size(); ++i)
        master[i] = CompanyRecord::FromFields(records[i]);
    return master;
}

void SaveCompanyMaster(const std::string& path, const CompanyMaster& master)
{
    ReplaceFileWithRecords(path, [&] { return CompanyMasterBytes(master); });
}

std::optional<CompanyRecord> ChooseCompanyRecord(const std::vector<CompanyRecord>& records)
{
    if (records.empty())
        return std::nullopt;
    for (const CompanyRecord& r : records) {
        if (!r.DefaultMark.empty())
            return r;
    }
    return records.front();
}

std::vector<CustomerRecord> LoadCustomerMaster(const std::string& path)
{
    std::vector<CustomerRecord> out;
    const auto records = readRecordsOf(path);
    out.reserve(records.size());
    for (const auto& fields : records)
        out.push_back(CustomerRecord::FromFields(fields));
    return out;
}

void SaveCustomerMaster(const std::string& path, const std::vector<CustomerRecord>& customers)
{
    ReplaceFileWithRecords(path, [&] { return CustomerMasterBytes(customers); });
}

GroupTable LoadGroupTable(const std::string& path)
{
    GroupTable names;
    const auto records = readRecordsOf(path);
    for (std::size_t i = 0; i < records.size() && i < names.size(); ++i) {
        if (!records[i].empty())
            names[i] = records[i][0];
    }
    return names;
}

void SaveGroupTable(const std::string& path, const GroupTable& names)
{
    ReplaceFileWithRecords(path, [&] { return GroupTableBytes(names); });
}

// ---------------------------------------------------------------------------
// Grids

CompanyRecord CompanyRecordFromGrid(const TStrColGrid& grid, int row)
{
    CompanyRecord r;
    for (int i = 0; i < CompanyRecord::kFieldCount; ++i)
        r.Field(i) = grid.Cell(1 + i, row);
    return r;
}

void CompanyRecordToGrid(TStrColGrid& grid, int row, const CompanyRecord& record)
{
    for (int i = 0; i < CompanyRecord::kFieldCount; ++i)
        grid.SetCell(1 + i, row, record.Field(i));
}

CustomerRecord CustomerRecordFromGrid(const TStrColGrid& grid, int row)
{
    CustomerRecord r;
    for (int i = 0; i < CustomerRecord::kFieldCount; ++i)
        r.Field(i) = grid.Cell(i, row);
    return r;
}

void CustomerRecordToGrid(TStrColGrid& grid, int row, const CustomerRecord& record)
{
    for (int i = 0; i < CustomerRecord::kFieldCount; ++i)
        grid.SetCell(i, row, record.Field(i));
}

GroupTable GroupTableFromGrid(const TStrColGrid& grid)
{
    GroupTable names;
    for (int n = 1; n <= kGroupCount; ++n)
        names[n - 1] = grid.Cell(1, n);
    return names;
}

void GroupTableToGrid(TStrColGrid& grid, const GroupTable& names)
{
    for (int n = 1; n <= kGroupCount; ++n)
        grid.SetCell(1, n, names[n - 1]);
}

} // namespace kelbrin
