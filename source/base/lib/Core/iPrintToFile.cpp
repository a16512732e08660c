// Captions of the print-to-file formats.
#include "base/lib/Core/iPrintToFile.h"

namespace zt {

// The position is the format index, so order matters: index 2 is CSV, index 8 XLSX. Too few
// entries would compile and leave null pointers.
const Char* const ZtPrintToFileFormatCaptions[ZtPrintToFileFormatCount] = {
    u"Excel 5 (XLS)",
    u"Hypertext Markup Language (HTM)",
    u"Textový súbor s oddeľovačmi (CSV)  ",
    u"Rich Text Format (RTF)",
    u"Textový súbor (TXT)",
    u"Portable Data Format (PDF)",
    u"Excel 95 z grafickej predlohy (XLS)",
    u"Portable Data Format s el. podpisom (PDF)",
    u"Excel 2007 (XLSX)",
};

}  // namespace zt
