# What the build cannot see of the layers. Each library sees only the headers
# of its own layer and those below, so an include of an upper folder does not
# compile; but Qt's include root is on every path, so a logic folder could
# still name a widget header as <QtWidgets/...>. This fails when a logic
# folder includes a widget header in any form. Run by CTest as "layering";
# with -DPLANT=1 it checks a planted widget include too and must fail.
set(logic_dirs base platform richtext grid gridio wordlists fill clues newpuzzle settings print formats export install)
set(widget_headers "QtWidgets|QWidget|QDialog|QMainWindow|QMessageBox|QApplication[ >\"]|QLabel|QPushButton|QLineEdit|QComboBox|QFileDialog|QMdiArea|QAbstractButton|QListWidget|QTreeWidget|QTableWidget|QPrinter|QPrintDialog|QtPrintSupport")
include(${CMAKE_CURRENT_LIST_DIR}/SourceLines.cmake)
set(bad)
qlx_source_lines(checked DIRS ${logic_dirs} PATTERN "^[ \t]*#[ \t]*include")
if(PLANT)
    list(APPEND checked "${SOURCE_DIR}/grid/Planted.cpp|#include <QtWidgets/QWidget>")
endif()
foreach(item IN LISTS checked)
    qlx_source_line_parts("${item}" f line)
    if(line MATCHES "${widget_headers}")
        list(APPEND bad "${f}: ${line}")
    endif()
endforeach()
qlx_source_check_end(layering "Widget code in logic" ${bad})
