# Every dialog of the program runs through ExecModal (base/ui/ModalDialogs.h),
# so that a test answers it through a responder instead of hanging in the
# dialog's own event loop. This fails when program code calls a dialog's
# exec() directly. The few lines that may are listed below, each with why.
# Run by CTest as "modal"; with -DPLANT=1 it checks a planted direct exec()
# too and must fail.
set(program_dirs base platform richtext grid gridio wordlists fill clues newpuzzle settings print formats export shell
    install app)
# The lines allowed to call exec(), as patterns of "file|line".
set(allowed
    # The mechanism itself, when no responder is installed.
    "/base/ui/ModalDialogs\\.cpp[|].*return dialog\\.exec\\(\\)"
    # Message boxes, file dialogs and hints have responders of their own,
    # asked before these lines are reached.
    "/platform/ui/MsgBoxDialog\\.cpp[|].*box\\.exec\\(\\)"
    "/base/ui/FileDialogs\\.cpp[|].*dlg\\.exec\\(\\)"
    "/base/ui/Dialogs\\.cpp[|].*dlg\\.exec\\(\\)"
    "/base/ui/HintForm\\.cpp[|].*form\\.exec\\(\\)"
    # A wait on background work that its own loop ends; nothing to answer.
    "/shell/GridDialogs\\.cpp[|].*wait\\.exec\\(\\)"
    # Event loops, not dialogs.
    "/export/WebService\\.cpp[|].*loop\\.exec\\(\\)"
    "/platform/OutsideProgram\\.cpp[|].*loop\\.exec\\(\\)"
    "/shell/MainServices\\.cpp[|].*loop\\.exec\\(\\)"
    "/shell/Startup\\.cpp[|].*app\\.exec\\(\\)")
include(${CMAKE_CURRENT_LIST_DIR}/SourceLines.cmake)
set(bad)
qlx_source_lines(checked DIRS ${program_dirs} PATTERN "(^|[^A-Za-z0-9_])exec\\(\\)" RECURSE)
if(PLANT)
    list(APPEND checked "${SOURCE_DIR}/shell/Planted.cpp|    if (dialog.exec() != QDialog::Accepted)")
endif()
foreach(item IN LISTS checked)
    if(NOT item)
        continue() # a line's semicolons split it into items
    endif()
    qlx_source_line_parts("${item}" f line)
    if(line MATCHES "^[ \t]*//")
        continue()
    endif()
    set(ok FALSE)
    foreach(pattern IN LISTS allowed)
        if(item MATCHES "${pattern}")
            set(ok TRUE)
        endif()
    endforeach()
    if(NOT ok)
        list(APPEND bad "${f}: ${line}")
    endif()
endforeach()
qlx_source_check_end(modal "Dialogs run past ExecModal" ${bad})
