#pragma once
// Reading cabinet archives (the backups of older versions): listing their
// entries and extracting a cabinet, or a whole cabinet set, into a folder.
// Names in a cabinet are in the ANSI code page of the settings unless the
// entry marks its name as UTF-8. Nothing is written outside the destination
// folder: a name with "..", an absolute or drive path refuses the cabinet
// before anything is written.

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace qlx {

// Error codes of extraction (the texts are in CabErrorText).
enum TFDIERROR : int {
    FDIERROR_NONE = 0,
    FDIERROR_CABINET_NOT_FOUND = 1,
    FDIERROR_NOT_A_CABINET = 2,
    FDIERROR_UNKNOWN_CABINET_VERSION = 3,
    FDIERROR_CORRUPT_CABINET = 4,
    FDIERROR_ALLOC_FAIL = 5,
    FDIERROR_BAD_COMPR_TYPE = 6,
    FDIERROR_MDI_FAIL = 7,
    FDIERROR_TARGET_FILE = 8,
    FDIERROR_RESERVE_MISMATCH = 9,
    FDIERROR_WRONG_CABINET = 10,
    FDIERROR_USER_ABORT = 11,
};

// "Cabinet file is corrupt" and the others; "Unknown extract error" for a
// code without a text.
QString CabErrorText(int code);

class ESTCabinet : public std::runtime_error {
public:
    // cabError of TFDIERROR; sysError an errno value (0: none known).
    ESTCabinet(int cabError, int sysError = 0, const QString& detail = QString());
    QString Message() const;
    int FCabError = 0;
    int FWinError = 0;
    bool FErrorPresent = false;

private:
    QString m_message;
};

// What the cabinet's header says of itself.
struct TFDICABINETINFO {
    int32_t cbCabinet = 0;
    uint16_t cFolders = 0;
    uint16_t cFiles = 0;
    uint16_t setID = 0;
    uint16_t iCabinet = 0;
    bool fReserve = false;
    bool hasprev = false;
    bool hasnext = false;
};

// Reader options: bit 1 keeps read-only files in the destination.
enum TSTCabReaderOption : uint32_t { croDontOverwriteReadOnlyFiles = 1u << 1 };
// Extraction options: bit 0 stops after the first cabinet of a set.
enum TSTCabExtractFilesOption : uint32_t { cefsoProcessOnlyOneVolume = 1u << 0 };

class TSTCabReader {
public:
    TSTCabReader();
    ~TSTCabReader();
    TSTCabReader(const TSTCabReader&) = delete;
    TSTCabReader& operator=(const TSTCabReader&) = delete;

    uint32_t FOptions = 0;

    // Each cabinet as it is opened: the next cabinet of the set (full path)
    // and its disk name, the cabinet's folder, the set's id and this
    // cabinet's number in it.
    std::function<void(const QString& nextCabName, const QString& nextDiskName, const QString& cabPath, int setId,
                       int cabNo, bool& abort)>
        OnCabinetInfo;
    // Before each file: the destination may be changed; emptied, the file is
    // skipped. Date and time are the DOS values of the entry.
    std::function<void(const QString& srcFileName, uint32_t uncompressedSize, uint16_t date, uint16_t time,
                       uint16_t attrs, int folderNo, QString& dstFullFileName, bool& abort)>
        OnCopyFile;
    // After each file was written.
    std::function<void(const QString& srcFileName, uint16_t date, uint16_t time, uint16_t attrs, int folderNo,
                       const QString& dstFullFileName, bool& abort)>
        OnCloseFile;
    // When a file continues into the next cabinet of the set: the folder
    // where that cabinet is looked for may be changed.
    std::function<void(const QString& cabName, const QString& diskName, QString& cabPath, int error, bool& abort)>
        OnNextCabinet;

    // Whether the file is a cabinet, with its header's data; a file that
    // cannot be opened raises ESTCabinet with the system's error.
    bool IsCabinet(const QString& fileName, TFDICABINETINFO& info);
    // Extracts the cabinet and, unless options hold cefsoProcessOnlyOneVolume,
    // the following cabinets of its set that exist (each read once).
    void ExtractFiles(const QString& fileName, const QString& dstPath, uint32_t options = 0);
    // Calls back for each file entry of the cabinet's header (name, size,
    // folder index, date, time, attributes); the callback may stop it.
    // Returns IsCabinet's answer.
    bool
    EnumFilesEntries(const QString& fileName,
                     const std::function<void(const QString& fileName, uint32_t size, uint16_t flags, uint16_t date,
                                              uint16_t time, uint16_t attrs, bool& abort)>& callback);

    // The cabinet being extracted and the destination folder (with "/").
    QString FFileName;
    QString FDstPath;

private:
    struct Impl;
    Impl* d;
};

} // namespace qlx
