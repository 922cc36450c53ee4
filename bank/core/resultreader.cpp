#include "bank/core/resultreader.h"

#include "bank/core/recordformat.h"
#include "controls/gridmodel/strcolgrid.h"

#include <QFile>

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
// damage or a header that is none). In a file of fixed records, where a
// record that is out of step would show its neighbours' bytes as fields,
// anything but header, data, trailer in that order is damage. In a file of
// lines, a header or data line that holds further records after an LF is.
class Decoder {
public:
    Decoder(ResultFile& out, bool fixed) : out_(out), fixed_(fixed) {}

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
            return !glued(line) || damaged();
        }
        switch (r[0]) {
        case kTrailerKind:
            out_.totals = readTrailer(r);
            return false;
        case kEndKind:
            return fixed_ ? damaged() : false;
        case kDataKind:
            if (isShort) {
                out_.records.push_back(ResultFile::kPaddedRecord | out_.padded.size());
                out_.padded.append(r);
            } else {
                out_.records.push_back(static_cast<std::size_t>(line.data() - out_.bytes.data()));
            }
            return !glued(line) || damaged();
        default:
            return damaged();
        }
    }

private:
    // A line that goes on past its record with an LF holds the records
    // after it too: records parted by LF in a file with a CR somewhere.
    // They would be lost without a word.
    bool glued(std::string_view line) const
    {
        return line.size() > kRecordLength + 1 && line[kRecordLength] == '\n' && !fixed_;
    }
    bool damaged()
    {
        out_.problem = ResultProblem::Damaged;
        return false;
    }

    ResultFile& out_;
    bool fixed_;
};

// Decodes into out; true when reading stopped on its own (trailer, end
// record, a header that is none, damage) before the bytes ran out. A file of
// fixed records that ends before its trailer is damaged, unless the bytes
// are only what could be read of it (whole).
bool decodeInto(ResultFile& out, bool whole = true)
{
    const bool fixed = ResultFileFormOf(out.bytes) == ResultFileForm::Fixed;
    Decoder d(out, fixed);
    bool stopped = false;
    const auto visit = [&](std::string_view r) { return !(stopped = !d.line(r)); };
    if (fixed)
        ForEachFixedRecord(out.bytes, visit);
    else
        ForEachResultLine(out.bytes, visit);
    if (fixed && whole && !stopped) {
        out.problem = ResultProblem::Damaged;
        stopped = true;
    }
    return stopped;
}

// The part of bytes that holds whole records only, for a file whose reading
// failed part-way: up to the last line end, or the last full fixed record.
std::size_t wholeRecords(std::string_view bytes)
{
    if (ResultFileFormOf(bytes) == ResultFileForm::Lines) {
        const std::size_t cr = bytes.rfind('\r');
        return cr == std::string_view::npos ? 0 : cr + 1;
    }
    std::size_t whole = 0;
    ForEachFixedRecord(bytes, [&](std::string_view r) {
        if (r.size() < kRecordLength)
            return false;
        whole = static_cast<std::size_t>(r.data() - bytes.data()) + kRecordLength;
        return true;
    });
    return whole;
}

// The user's text for a file that could not be read: what went wrong in
// Japanese, and the path on a line of its own.
QString readErrorText(int err, const std::string& path)
{
    const QString where = QStringLiteral("\r") + QFile::decodeName(path.c_str());
    switch (err) {
    case EISDIR:
        return QStringLiteral("口座振替ファイルの代わりにフォルダがあります") + where;
    case EACCES:
    case EPERM:
        return QStringLiteral("口座振替ファイルを読む権限がありません") + where;
    case EIO:
        return QStringLiteral("口座振替ファイルの読み込み中に入出力エラーが起きました") + where;
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("口座振替ファイルが見つかりません") + where;
    default:
        return QStringLiteral("口座振替ファイルを読み込めませんでした（%1）").arg(QString::fromLocal8Bit(std::strerror(err))) +
               where;
    }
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

QString ResultPromptText(const std::string& folder)
{
    if (folder.empty())
        return QStringLiteral("ドライブにフロッピーを入れてください\r準備が出来たら \"はい\" を押してください");
    return QStringLiteral("フロッピーの代わりに使うフォルダから口座振替ファイルを読み込みます。いいですか？\r") +
           QFile::decodeName(folder.c_str());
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

    // Only the records that were read whole count. A reader going record
    // by record stops at a trailer or an end record before it reaches the
    // failure.
    ResultFile out;
    bool stopped = false;
    if (const std::size_t whole = wholeRecords(bytes); whole > 0) {
        bytes.resize(whole);
        out.bytes = std::move(bytes);
        stopped = decodeInto(out, false);
    }
    if (!stopped) {
        out.problem = ResultProblem::ReadError;
        out.readErrno = err;
        out.readPath = path;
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
    return readErrorText(file.readErrno, file.readPath);
}

std::string ResultFile::Cell(std::size_t row, int col) const
{
    if (col == rcDataNo)
        return "#" + std::to_string(row + 1);
    return std::string(cellView(Record(row), col));
}

namespace {

// The detail rows straight from the file's records: the grid reads a cell
// from its record when it shows it.
class ResultRows final : public TGridRowSource {
public:
    explicit ResultRows(std::shared_ptr<const ResultFile> file) : file_(std::move(file)) {}
    std::string_view Cell(std::size_t index, int col) const override { return cellView(file_->Record(index), col); }
    void FixedCell(std::size_t index, int col, std::string& out) const override
    {
        (void)col; // the one fixed column: "#" and the row's number from 1
        char number[24] = {'#'};
        const auto conv = std::to_chars(number + 1, number + sizeof number, index + 1);
        out.assign(number, static_cast<std::size_t>(conv.ptr - number));
    }

private:
    std::shared_ptr<const ResultFile> file_;
};

} // namespace

void FillResultGrids(const ResultFile& file, TStrColGrid& header, TStrColGrid& data, TStrColGrid& totals)
{
    FillResultGrids(std::make_shared<const ResultFile>(file), header, data, totals);
}

void FillResultGrids(std::shared_ptr<const ResultFile> shared, TStrColGrid& header, TStrColGrid& data,
                     TStrColGrid& totals)
{
    const ResultFile& file = *shared;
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
        // `shared` stays held here: the grid lets go of its source as soon
        // as no row reads from it any more.
        data.LoadFromSource(std::make_shared<ResultRows>(shared), rows);
    }
    for (std::size_t i = 0; i < rows; ++i) {
        const int r = static_cast<int>(i) + data.FixedRows();
        // The window colour is what a cell without a colour of its own shows.
        if (file.Failed(i))
            data.SetRowColor(r, rcCustomNo, kResultColumns - 1, clRed);
        else if (r < stylable)
            for (int c = rcCustomNo; c < kResultColumns; ++c)
                if (data.HasCellStyle(c, r))
                    data.SetCellColor(c, r, clWindow);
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
