#pragma once
// The export subsystem's questions answered by the program's windows: the
// save dialog (through the file-dialog responders), the main window's export
// settings and the puzzle window's XML writer.

#include "export/Exporter.h"

namespace qlx {

class TMain;

class TAppExportHost : public IExportHost {
public:
    explicit TAppExportHost(TMain* main)
        : m_main(main)
    {
    }

    QString AskSaveFileName(const QString& filter, const QString& defaultExt, const QString& folder,
                            const QString& proposedName) override;
    QString ExportFolder() const override;
    void SetExportFolder(const QString& folder) override;
    int LastPictureFormat() const override;
    void SetLastPictureFormat(int format) override;
    bool ExportSameFolder() const override;
    bool HideObsolete() const override;
    QString ExportFormatDir() const override;
    QString DefaultSettingName() const override;
    void SaveXML(TGrid& grid, QIODevice& device, bool excludeSolution, bool excludeCitation) override;
    IPrintHost* PrintHost() override;
    bool HasGridProperties(const TGrid& grid) const override;
    void ChangeGridProperties(TGrid& grid) override;
    bool HasWordProcessor() const override;
    void OpenWorksheet(TGrid& grid) override;

private:
    TMain* m_main;
};

} // namespace qlx
