# What a file holds never follows the desktop's language. The toolkit sets
# the C library's locale from the desktop at start-up, so after it the C
# library writes "0,5" for 0.5 under a comma-decimal desktop, reads "0.5" as
# 0, upper-cases by the desktop's rules and prints its dates. This fails when
# program code calls what follows that locale:
# - the printf family with a floating conversion, or into a buffer at all
#   (sprintf, snprintf, vsnprintf...): numbers go through QString::number,
#   QLocale::c() or std::to_chars;
# - strtod, atof, std::stod and kin, or the scanf family with a floating
#   conversion: numbers are read with QLocale::c(), QString::toDouble,
#   StrToFloatInv or std::from_chars;
# - std::to_string (its floating forms follow the locale);
# - standard streams (their numbers follow the C++ global locale), a change
#   of that locale or of the C library's (setlocale, std::locale::global,
#   imbue);
# - the C library's character classes and case maps (isalpha, toupper...),
#   whose answers for letters beyond ASCII follow the locale: QChar and the
#   program's letter maps serve;
# - the C library's dates (strftime, localtime, ctime, std::put_time);
# - QLocale::system(), the desktop's own locale, outside the few places that
#   choose the program's language or dictionary from it on a first start
#   (the program's texts, dates and case rules follow QLocale(), which the
#   start-up sets to the program's language).
# Run by CTest as "locale"; with -DPLANT=1 it checks a planted snprintf of a
# colour component, with -DPLANT=2 a planted strtod reader, with -DPLANT=3 a
# planted desktop upper-casing, with -DPLANT=4 a planted C library
# upper-casing of file text, and must fail.
set(program_dirs base platform richtext grid gridio wordlists fill clues newpuzzle settings print formats export shell
    install app)
include(${CMAKE_CURRENT_LIST_DIR}/SourceLines.cmake)

# What may stand before a C library name: nothing of a longer name, a
# member access or another namespace; "std::" or a bare "::" may.
set(lead "(^|[^A-Za-z0-9_:.>]|std::|^::|[^A-Za-z0-9_:]::)")
set(printf_any "${lead}(s|sn|vs|vsn|as|vas)printf\\(")
set(printf_float "${lead}(f|v|vf)?printf\\(.*%[-+ #0-9.*]*[lLhjzt]*[fFeEgGaA]")
set(c_readers "${lead}(strto(d|f|ld)|wcsto(d|f|ld)|atof|sto(d|f|ld))\\(")
set(scanf_float "${lead}(s|f|v|vs|vf)?scanf\\(.*%[0-9*]*[lLh]*[fFeEgGaA]")
set(to_string "std::to_w?string\\(")
set(streams "std::(w?(i|o)?stringstream|w?(i|o)?fstream)|std::locale::global|setlocale\\(|imbue\\(")
set(ctype "${lead}(is(alpha|alnum|upper|lower|space|digit|xdigit|punct|print|graph|cntrl|blank)|to(upper|lower)|isw[a-z]+|tow(upper|lower))\\(")
set(dates "${lead}(strftime|wcsftime|put_time|localtime(_r)?|ctime|asctime)\\(")
set(desktop "QLocale::system\\(\\)")
# The places that take the program's language or dictionary from the
# desktop's: the start-up's language and dates of the toolkit, the spelling
# language's first value, the setup's language and its dictionaries.
set(desktop_allowed "/shell/Startup\\.cpp$|/settings/MainSettings\\.cpp$|/install/Back\\.cpp$|/install/ui/MainInstallDi\\.cpp$")

qlx_source_lines(
    checked DIRS ${program_dirs}
    PATTERN "printf|scanf|strto|wcsto|atof|sto[dfl]|to_w?string|stream|locale|imbue|is[a-z]+\\(|to(upper|lower)|tow(upper|lower)|time|QLocale::system"
    RECURSE)
if(PLANT EQUAL 1)
    list(APPEND checked "${SOURCE_DIR}/base/Planted.cpp|    std::snprintf(buf, sizeof buf, \"%.15g \", r / 255.0);")
elseif(PLANT EQUAL 2)
    list(APPEND checked "${SOURCE_DIR}/formats/Planted.cpp|    const double w = std::strtod(text.constData(), nullptr);")
elseif(PLANT EQUAL 3)
    list(APPEND checked "${SOURCE_DIR}/clues/Planted.cpp|    return QLocale::system().toUpper(out);")
elseif(PLANT EQUAL 4)
    list(APPEND checked "${SOURCE_DIR}/formats/Planted.cpp|        c = char(::toupper(uint8_t(c)));")
endif()
set(bad)
foreach(item IN LISTS checked)
    qlx_source_line_parts("${item}" f line)
    if(line MATCHES "^[ \t]*//")
        continue()
    endif()
    # What follows a comment on the line is not code.
    string(REGEX REPLACE "[ \t]//[^\"]*$" "" code "${line}")
    if(code MATCHES "${printf_any}|${printf_float}")
        list(APPEND bad "${f}: ${line}    (the C library's printf follows the desktop's decimal comma)")
    elseif(code MATCHES "${c_readers}|${scanf_float}")
        list(APPEND bad "${f}: ${line}    (the C library's number reader follows the desktop's decimal comma)")
    elseif(code MATCHES "${to_string}")
        list(APPEND bad "${f}: ${line}    (std::to_string follows the desktop's decimal comma)")
    elseif(code MATCHES "${streams}")
        list(APPEND bad "${f}: ${line}    (streams and locale changes make numbers follow a locale)")
    elseif(code MATCHES "${ctype}")
        list(APPEND bad "${f}: ${line}    (the C library's letter classes follow the desktop's locale)")
    elseif(code MATCHES "${dates}")
        list(APPEND bad "${f}: ${line}    (the C library's dates follow the desktop's locale)")
    elseif(code MATCHES "${desktop}" AND NOT f MATCHES "${desktop_allowed}")
        list(APPEND bad "${f}: ${line}    (the desktop's locale: the program's is QLocale())")
    endif()
endforeach()
qlx_source_check_end(locale "Calls that follow the desktop's locale" ${bad})
