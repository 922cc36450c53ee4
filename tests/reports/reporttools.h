#pragma once
// For the report window tests: the system dialogs answered by the test, Qt's
// real print dialog answered as a user does, and poppler's tools run on the
// PDFs the reports print.
#include "controls/buttons.h"
#include "platform/printsystem.h"
#include "reports/engine/pagemodel.h"
#include "reports/reportdialogs.h"
#include "reports/reportpreview.h"
#include "tests/support/modalscript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace kelbrin::test {

// Answers the print dialog, the printer set-up and the file chooser. A
// printer accepted in either dialog writes a PDF to printTo, on A4. The print
// system it brings has one printer, "Office", and no default printer.
class FakeReportDialogs : public ReportDialogService {
public:
    FakeReportDialogs() : previous_(InstallReportDialogs(this)) { }
    ~FakeReportDialogs() override { InstallReportDialogs(previous_); }
    FakeReportDialogs(const FakeReportDialogs&) = delete;
    FakeReportDialogs& operator=(const FakeReportDialogs&) = delete;

    bool print(QWidget*, QPrinter& printer, int pageCount) override
    {
        ++printCalls;
        pageCountGiven = pageCount;
        if (!acceptPrint)
            return false;
        choose(printer);
        return true;
    }
    bool setup(QWidget*, QPrinter& printer) override
    {
        ++setupCalls;
        if (!acceptSetup)
            return false;
        choose(printer);
        return true;
    }
    QString pdfFileName(QWidget*, const QString& suggested) override
    {
        ++pdfCalls;
        suggestedPdfName = suggested;
        return pdfPath;
    }

    FakePrintSystem system;
    QString printTo;
    QString pdfPath;
    bool acceptPrint = true;
    bool acceptSetup = true;
    int printCalls = 0;
    int pageCountGiven = -1;
    int setupCalls = 0;
    int pdfCalls = 0;
    QString suggestedPdfName;
    // The paper the user picks in either dialog.
    QPageLayout layout = DefaultPageLayout();

private:
    void choose(QPrinter& printer)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        printer.setPageLayout(layout);
    }
    ReportDialogService* previous_;
};

// ---- poppler ----------------------------------------------------------------

struct ToolRun {
    int exitCode = -1;
    QString out;
};

inline ToolRun runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForStarted() || !p.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not run (poppler-utils installed?)";
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

inline int pdfPageCount(const QString& pdf)
{
    const ToolRun r = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(r.out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of the PDF laid out as on the page, its lines trimmed.
inline QStringList pdfLayoutLines(const QString& pdf)
{
    const ToolRun r = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                            QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QStringList lines;
    for (const QString& l : r.out.split(QLatin1Char('\n')))
        lines << l.trimmed();
    return lines;
}

struct PdfWord {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

// Every word of the PDF with its box (points).
inline std::vector<PdfWord> pdfWords(const QString& pdf)
{
    const ToolRun r = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                            QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    std::vector<PdfWord> words;
    int page = 0;
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QString& line : r.out.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("<page ")))
            ++page;
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch())
            words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble(), m.captured(5)});
    }
    return words;
}

// pdffonts' lines naming the font.
inline QStringList pdfFontLines(const QString& pdf, const QString& font)
{
    QStringList out;
    for (const QString& l : runTool(QStringLiteral("pdffonts"), {pdf}).out.split(QLatin1Char('\n')))
        if (l.contains(font))
            out << l;
    return out;
}

// Renders page 1 to build/screenshots/<name>.png.
inline QString renderFirstPage(const QString& pdf, const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    const QString prefix = dir + QLatin1Char('/') + name;
    const ToolRun r =
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
                                             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                             QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix});
    EXPECT_EQ(r.exitCode, 0);
    return prefix + QStringLiteral(".png");
}

inline QString screenshotPath(const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// ---- Qt's print dialog ------------------------------------------------------------

// Runs `step` on the preview that the print dialog's preview button opens
// (TPrintForm, TCustomPri).
template <class PrintDialog>
void withPreview(PrintDialog& form, const std::function<void(TReportPreview&)>& step)
{
    testing::ModalScript script([&](QWidget* w) {
        auto* preview = qobject_cast<TReportPreview*>(w);
        ASSERT_NE(preview, nullptr) << w->objectName().toStdString();
        step(*preview);
        if (preview->isVisible())
            QTest::mouseClick(preview->CloseBitBtn, Qt::LeftButton);
    });
    QTest::mouseClick(form.PreviewBitBtn, Qt::LeftButton);
}

inline QPushButton* buttonOf(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    for (auto* box : dialog->findChildren<QDialogButtonBox*>())
        if (QPushButton* b = box->button(which))
            return b;
    return nullptr;
}

// What the user chooses in Qt's print dialog.
struct PrintChoice {
    const char* range; // objectName of the range's radio button: "printAll", "printRange", "printCurrentPage"
    int from = 0;      // for "printRange"
    int to = 0;
    int copies = 1;
    bool collate = true;
};

inline void typeNumber(QWidget* w, int value)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, QString::number(value));
}

// Answers Qt's print dialog: the printer named (or, for "", printing to the
// PDF file), the pages and copies of the choice, then "Print".
inline void answerPrintDialog(QWidget* w, const QString& printer, const QString& file, const PrintChoice& c)
{
    auto* dialog = qobject_cast<QPrintDialog*>(w);
    ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    // The last entry is always printing to a PDF file.
    const int index = printer.isEmpty() ? printers->count() - 1 : printers->findText(printer);
    ASSERT_GE(index, 0) << printer.toStdString() << " is not offered";
    printers->setCurrentIndex(index);
    if (printer.isEmpty()) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, file);
    }
    // The pages and copies are behind the options button, on their tab.
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text().endsWith(QStringLiteral(">>")))
            QTest::mouseClick(b, Qt::LeftButton);
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabs"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(dialog->findChild<QWidget*>(QStringLiteral("copiesTab")));
    auto* range = dialog->findChild<QRadioButton*>(QLatin1String(c.range));
    ASSERT_NE(range, nullptr) << c.range;
    ASSERT_TRUE(range->isVisible() && range->isEnabled()) << c.range;
    QTest::mouseClick(range, Qt::LeftButton);
    if (c.from > 0) {
        typeNumber(dialog->findChild<QSpinBox*>(QStringLiteral("to")), c.to);
        typeNumber(dialog->findChild<QSpinBox*>(QStringLiteral("from")), c.from);
    }
    typeNumber(dialog->findChild<QSpinBox*>(QStringLiteral("copies")), c.copies);
    auto* collate = dialog->findChild<QCheckBox*>(QStringLiteral("collate"));
    ASSERT_NE(collate, nullptr);
    if (collate->isEnabled() && collate->isChecked() != c.collate)
        QTest::mouseClick(collate, Qt::LeftButton);
    QPushButton* print = buttonOf(dialog, QDialogButtonBox::Ok);
    ASSERT_NE(print, nullptr);
    QTest::mouseClick(print, Qt::LeftButton);
}

// The page numbers printed at the foot of each sheet of a PDF ("ﾍﾟｰｼﾞ n"), in order.
inline std::vector<int> pdfFootNumbers(const QString& pdf)
{
    std::vector<int> numbers;
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                               QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
                             .out;
    const QRegularExpression foot(QStringLiteral("ﾍﾟｰｼﾞ (\\d+)"));
    for (const QString& sheet : text.split(QLatin1Char('\f'))) {
        const QRegularExpressionMatch m = foot.match(sheet);
        if (m.hasMatch())
            numbers.push_back(m.captured(1).toInt());
    }
    return numbers;
}

} // namespace kelbrin::test
