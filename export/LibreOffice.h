#pragma once
// The worksheet's word processor on LibreOffice: documents laid out by
// "soffice --headless --convert-to pdf" under a profile of its own (so a
// LibreOffice the user is running never takes the job), the PDF's pages
// counted by poppler; editing, viewing and printing by soffice started with
// argument lists.

#include "export/Worksheet.h"

#include <QTemporaryDir>

#include <memory>

namespace qlx {

class TLibreOffice : public IWordProcessor {
public:
    // soffice: the program (empty: looked up on PATH); templateDir: the
    // user's template folder (empty: LibreOffice's own user folder).
    // Each run of soffice is given timeLimitMs before it counts as hung.
    static constexpr int kOfficeTimeoutMs = 180000;
    explicit TLibreOffice(QString soffice = QString(), QString templateDir = QString(),
                          int timeLimitMs = kOfficeTimeoutMs);
    ~TLibreOffice() override;

    // Whether soffice is on PATH.
    static bool Available();

    QStringList Templates() const override;
    TWordPage PageOf(const QString& templateName) const override;
    std::optional<int> CountPages(const QString& rtfFile) override;
    QString FirstPageText() const override { return m_firstPageText; }
    bool Edit(const QString& file) override;
    bool View(const QString& file) override;
    bool Print(const QString& file, const QString& printer, int copies) override;
    QString PrintFailure() const override { return m_printFailure; }

private:
    QString m_soffice;
    QString m_templateDir;
    int m_timeLimitMs;
    // The private work folder: the profile and the converted files.
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_firstPageText;
    QString m_printFailure;
};

// The text of a PDF's first page by poppler, laid out as on the page; empty
// when it cannot be read.
QString PdfFirstPageText(const QByteArray& pdf);

// The pages of a PDF by poppler; none when it cannot be read.
std::optional<int> PdfPageCount(const QByteArray& pdf);
// The page of a document template's styles.xml (the first page layout);
// none when it holds none.
std::optional<TWordPage> PageFromStylesXml(const QByteArray& stylesXml);

} // namespace qlx
