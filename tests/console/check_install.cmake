# Installs the build into a scratch prefix and checks the documents a user
# reaches by the command's name: the manual page where man looks, and the
# shell completions where bash-completion and Debian's zsh look, each the
# same as its source.
#   cmake -DBUILD=<build dir> -DPREFIX=<scratch prefix> -DSOURCE=<source dir> -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${errors}")
endif()

execute_process(COMMAND gzip -dc ${PREFIX}/share/man/man1/ondrix.1.gz
                RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE errors)
file(READ ${SOURCE}/docs/ondrix.1 source)
if(NOT result EQUAL 0 OR NOT page STREQUAL source)
  message(FATAL_ERROR "share/man/man1/ondrix.1.gz is not docs/ondrix.1 compressed: ${errors}")
endif()

foreach(pair "share/bash-completion/completions/ondrix=completions/ondrix.bash"
             "share/zsh/vendor-completions/_ondrix=completions/_ondrix")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 installed)
  list(GET pair 1 from)
  if(NOT EXISTS ${PREFIX}/${installed})
    message(FATAL_ERROR "no ${installed} in the install")
  endif()
  file(READ ${PREFIX}/${installed} got)
  file(READ ${SOURCE}/${from} want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${installed} is not ${from}")
  endif()
endforeach()
