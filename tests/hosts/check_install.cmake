# Installs the build into a scratch prefix and checks what the desktop needs:
# the desktop entry that opens files with the program, and the icon theme's
# pictures drawn from the icon resource.
#   cmake -DBUILD=<build dir> -DPREFIX=<scratch prefix> -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${errors}")
endif()

set(entry ${PREFIX}/share/applications/ondrix.desktop)
if(NOT EXISTS ${entry})
  message(FATAL_ERROR "no desktop entry at ${entry}")
endif()
file(STRINGS ${entry} lines)
foreach(wanted "[Desktop Entry]" "Type=Application" "Exec=ondrix %f" "Icon=ondrix"
       "MimeType=message/rfc822;application/mbox;application/vnd.ms-tnef;text/x-uuencode;application/mac-binhex40;application/pkcs7-mime;")
  list(FIND lines "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks the line: ${wanted}")
  endif()
endforeach()

foreach(size 32 64 128)
  set(icon ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/ondrix.png)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "no icon at ${icon}")
  endif()
  # The PNG signature, then the header chunk's width and height.
  file(READ ${icon} head LIMIT 24 HEX)
  math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${side}" 2 -1 side)
  string(LENGTH "${side}" digits)
  math(EXPR pad "8 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  set(side "${zeros}${side}")
  string(TOLOWER "89504e470d0a1a0a0000000d49484452${side}${side}" expected)
  if(NOT head STREQUAL expected)
    message(FATAL_ERROR "${icon} is not a ${size} x ${size} PNG: ${head}")
  endif()
endforeach()
