#include "bank/core/resultreader.h"

#include "bank/core/recordformat.h"
#include "controls/gridmodel/strcolgrid.h"

#include <charconv>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kelbrin {
namespace {

bool beginsWithFd(const char* name)
{
    return (name[0] == 'F' || name[0] == 'f') && (name[1] == 'D' || name[1] == 'd');
}

std::string text(RecordField f, std::string_view record) { return std::string(f.of(record)); }

void readHeader(std::string_view r, ResultHeader& h)
{
    h.IraiCode = text(hdr::IraiCode, r);
    h.IraiName = text(hdr::IraiName, r);
    h.Month = text(hdr::Month, r);
    h.Day = text(hdr::Day, r);
    h.Bank = text(hdr::Bank, r);
    h.Shiten = text(hdr::Shiten, r);
    h.Shubetsu = HeaderAccountTypeText(r[hdr::Shubetsu.offset]);
    h.Account = text(hdr::Account, r);
}

// A data cell as a view: into the record, or into the code tables.
std::string_view cellView(std::string_view r, int col)
{
    switch (col) {
    case rcCustomNo: return dat::CustomNo.of(r);
    case rcAccountName: return dat::AccountName.of(r);
    case rcShubetsu: return DataAccountTypeText(r[dat::Shubetsu.offset]);
    case rcAccount: return dat::Account.of(r);
    case rcSeikyuu: return dat::Amount.of(r);
    case rcResult: return ResultCodeText(r[dat::Result.offset]);
    case rcBankCode: return dat::BankCode.of(r);
    case rcShitenCode: return dat::ShitenCode.of(r);
    case rcBank: return dat::Bank.of(r);
    case rcShiten: return dat::Shiten.of(r);
    default: return {};
    }
}

std::array<std::string, 6> readTrailer(std::string_view r)
{
    return {StripLeadingZeros(trl::Count.of(r)),     text(trl::Amount, r),
            StripLeadingZeros(trl::DoneCount.of(r)), text(trl::DoneAmount, r),
            StripLeadingZeros(trl::FailCount.of(r)), text(trl::FailAmount, r)};
}

// Decodes into out; returns false once reading is over (trailer, end record,
// damage or a header that is none).
class Decoder {
public:
    explicit Decoder(ResultFile& out) : out_(out) {}

    bool line(std::string_view line)
    {
        // A line shorter than a record is padded with spaces, so that no
        // field reads past its end.
        char buf[kRecordLength];
        std::string_view r = line.substr(0, kRecordLength);
        const bool isShort = r.size() < kRecordLength;
        if (isShort) {
            std::memcpy(buf, r.data(), r.size());
            std::memset(buf + r.size(), ' ', kRecordLength - r.size());
            r = std::string_view(buf, kRecordLength);
        }
        if (!out_.headerRead) {
            if (r.substr(0, 4) != "1910") {
                out_.problem = ResultProblem::NotTransferFile;
                return false;
            }
            readHeader(r, out_.header);
            out_.headerRead = true;
            return true;
        }
        switch (r[0]) {
        case kTrailerKind:
            out_.totals = readTrailer(r);
            return false;
        case kEndKind:
            return false;
        case kDataKind:
            if (isShort) {
                out_.records.push_back(ResultFile::kPaddedRecord | out_.padded.size());
                out_.padded.append(r);
            } else {
                out_.records.push_back(static_cast<std::size_t>(line.data() - out_.bytes.data()));
            }
            return true;
        default:
            out_.problem = ResultProblem::Damaged;
            return false;
        }
    }

private:
    ResultFile& out_;
};

// Decodes into out; true when reading stopped on its own (trailer, end
// record, a header that is none, damage) before the bytes ran out.
bool decodeInto(ResultFile& out)
{
    Decoder d(out);
    bool stopped = false;
    ForEachResultLine(out.bytes, [&](std::string_view l) { return !(stopped = !d.line(l)); });
    return stopped;
}

// The data-file format holds the text as a field: no CR, LF or NUL in it.
bool fitsDataFile(std::string_view v)
{
    for (const char ch : v)
        if (ch == '\r' || ch == '\n' || ch == '\0')
            return false;
    return true;
}

} // namespace

TransferFileLocation FindTransferFile(const std::optional<std::string>& root)
{
    TransferFileLocation out;
    if (!root)
        return out;
    DIR* dir = ::opendir(root->c_str());
    if (!dir)
        return out;
    out.result = TransferFileSearch::NoFile;
    while (const dirent* e = ::readdir(dir)) {
        if (beginsWithFd(e->d_name)) {
            out.result = TransferFileSearch::Found;
            out.path = (root->empty() || root->back() != '/' ? *root + "/" : *root) + e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return out;
}

QString NoTransferFileText() { return QStringLiteral("口座振替ファイルがありません"); }

QString NoResultMediumText(bool isFolder, const std::string& folder)
{
    if (isFolder)
        return QStringLiteral("フロッピーの代わりに使うフォルダがありません\r") + QString::fromStdString(folder);
    return QStringLiteral("フロッピーが入っていないか別のフロッピーです");
}

std::string StripLeadingZeros(std::string_view t)
{
    const std::size_t first = t.find_first_not_of('0');
    if (first == std::string_view::npos)
        return t.empty() ? std::string() : std::string("0");
    return std::string(t.substr(first));
}

ResultFile DecodeResultFile(std::string bytes)
{
    ResultFile out;
    out.bytes = std::move(bytes);
    decodeInto(out);
    return out;
}

ResultFile ReadResultFile(const std::string& path)
{
    std::string bytes;
    int err = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
    } else {
        // Read straight into the text, grown as the file turns out larger.
        struct stat st {};
        std::size_t want = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536;
        std::size_t have = 0;
        for (;;) {
            if (bytes.size() < have + 1)
                bytes.resize(std::max(want, 2 * bytes.size()));
            const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                err = errno;
                break;
            }
            if (n == 0)
                break;
            have += static_cast<std::size_t>(n);
        }
        bytes.resize(have);
        ::close(fd);
    }
    if (err == 0)
        return DecodeResultFile(std::move(bytes));

    // Only the lines that were read whole count: cut after the last line end.
    // A reader going line by line stops at a trailer or an end record before
    // it reaches the failure.
    ResultFile out;
    bool stopped = false;
    if (const std::size_t cr = bytes.rfind('\r'); cr != std::string::npos) {
        bytes.resize(cr + 1);
        out.bytes = std::move(bytes);
        stopped = decodeInto(out);
    }
    if (!stopped) {
        out.problem = ResultProblem::ReadError;
        out.readError = path + ": " + std::strerror(err);
    }
    return out;
}

QString ResultProblemText(const ResultFile& file)
{
    switch (file.problem) {
    case ResultProblem::None:
        return {};
    case ResultProblem::NotTransferFile:
        return QStringLiteral("口座振替ファイルではありません");
    case ResultProblem::Damaged:
        return QStringLiteral("口座振替ファイルが壊れています");
    case ResultProblem::ReadError:
        break;
    }
    return QString::fromStdString(file.readError);
}

std::string ResultFile::Cell(std::size_t row, int col) const
{
    if (col == rcDataNo)
        return "#" + std::to_string(row + 1);
    return std::string(cellView(Record(row), col));
}

void FillResultGrids(const ResultFile& file, TStrColGrid& header, TStrColGrid& data, TStrColGrid& totals)
{
    const ResultHeader& h = file.header;
    header.SetCell(0, 1, h.Bank);
    header.SetCell(1, 1, h.Shiten);
    header.SetCell(2, 1, h.Shubetsu);
    header.SetCell(3, 1, h.Account);

    data.BeginUpdate();
    const int stylable = data.RowCount(); // rows that may carry colours of an earlier fill
    const std::size_t rows = file.RowCount();
    if (rows == 0) {
        // The window keeps its one empty row.
        data.SetRowCount(data.FixedRows() + 1);
        data.SetCell(rcDataNo, 1, "#1");
        for (int c = rcCustomNo; c < kResultColumns; ++c)
            data.SetCell(c, 1, std::string());
    } else {
        // The rows go in as one block in the data-file format, which the
        // grid keeps unsplit until a cell is used. A field holding a byte
        // that format cannot hold (CR, LF, NUL: a lone LF is no line end in
        // the bank's file) goes in empty and is set afterwards.
        struct Later {
            int col, row;
            std::string_view text;
        };
        std::vector<Later> later;
        // Per row: "#n", the ten fields, each followed by CR LF, then NUL.
        // At most: "#" and 20 digits, the record's fields (all but 11 of its
        // 120 bytes, as codes and fillers are not shown), the two longest
        // texts of the tables, a CR LF after each of the 11 fields, the NUL.
        constexpr std::size_t kMaxRow = 21 + kRecordLength + 16 + 16 + 2 * kResultColumns + 1;
        std::string bytes;
        bytes.reserve(rows * kMaxRow);
        const auto put = [&bytes](std::string_view v) {
            bytes.append(v.data(), v.size());
            bytes.append("\r\n", 2);
        };
        for (std::size_t i = 0; i < rows; ++i) {
            const std::string_view r = file.Record(i);
            // A record holds no CR (a line ends there); LF and NUL are rare.
            const bool plain = !std::memchr(r.data(), '\n', r.size()) && !std::memchr(r.data(), '\0', r.size());
            char number[24] = {'#'};
            const auto conv = std::to_chars(number + 1, number + sizeof number, i + 1);
            put(std::string_view(number, static_cast<std::size_t>(conv.ptr - number)));
            for (int c = rcCustomNo; c < kResultColumns; ++c) {
                const std::string_view v = cellView(r, c);
                if (plain || fitsDataFile(v))
                    put(v);
                else {
                    later.push_back({c, static_cast<int>(i) + data.FixedRows(), v});
                    put({});
                }
            }
            bytes.push_back('\0');
        }

        // The grid keeps this buffer as the rows' text: no copy of it.
        data.LoadFromOwnedBytes(std::move(bytes), true);
        for (const Later& l : later)
            data.SetCell(l.col, l.row, std::string(l.text));
    }
    for (std::size_t i = 0; i < rows; ++i) {
        const int r = static_cast<int>(i) + data.FixedRows();
        const bool failed = file.Failed(i);
        // The window colour is what a cell without a colour of its own shows.
        if (failed || r < stylable)
            for (int c = rcCustomNo; c < kResultColumns; ++c)
                if (failed || data.HasCellStyle(c, r))
                    data.SetCellColor(c, r, failed ? clRed : clWindow);
    }
    if (rows == 0)
        for (int c = rcCustomNo; c < kResultColumns; ++c)
            if (data.HasCellStyle(c, 1))
                data.SetCellColor(c, 1, clWindow);
    data.EndUpdate();

    for (int c = 0; c < 6; ++c)
        totals.SetCell(c, 1, file.totals ? (*file.totals)[static_cast<std::size_t>(c)] : std::string());
}

} // namespace kelbrin
