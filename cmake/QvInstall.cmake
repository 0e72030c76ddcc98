# What `cmake --install` puts in place, in the usual layout under the prefix (GNUInstallDirs):
# the quorvel executable and its window program, its desktop entry, icon, manual page and AppStream metadata, and the
# documents. Nothing the tests or benchmarks need is installed. The desktop entry, the icon and
# the metadata are all named after the application's one id.
set(QV_APP_ID org.quorvel.Quorvel)

include(GNUInstallDirs)
# The documents folder is named after the package, not after the CMake project (Qt's package
# files may have included GNUInstallDirs first, so its default is replaced here unless given).
if(CMAKE_INSTALL_DOCDIR STREQUAL "${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME}")
  set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel"
      CACHE PATH "documentation root (DATAROOTDIR/doc/quorvel)" FORCE)
  set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel")
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(QV_GZIP gzip REQUIRED)

set(qv_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(qv_share ${PROJECT_BINARY_DIR}/share)

# The changelog names the release that --version prints; a version bump needs its entry.
file(STRINGS ${qv_packaging}/changelog qv_changelog_head LIMIT_COUNT 1)
if(NOT qv_changelog_head MATCHES "^quorvel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${qv_changelog_head}', "
                      "not with the release quorvel ${PROJECT_VERSION}")
endif()

# gzip -n leaves the name and time out of the header, so the same input gives the same file.
function(qv_gzip output input)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${QV_GZIP} -9nc ${input} > ${output}
    DEPENDS ${input}
    COMMENT "Compressing ${output}")
endfunction()

# The icon theme's pictures, made from ICON 1 of the program's resources: 16 and 32 px as they
# are drawn, 48 and 64 px scaled up from the 32 px image by whole pixels.
set(qv_icon_pngs)
foreach(size_from 16:16 32:32 48:32 64:32)
  string(REPLACE ":" ";" pair ${size_from})
  list(GET pair 0 size)
  list(GET pair 1 from)
  set(png ${qv_share}/icons/hicolor/${size}x${size}/apps/${QV_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${qv_share}/icons/hicolor/${size}x${size}/apps
    COMMAND qvrc --icon 1 --from ${from} --size ${size} --depfile ${png}.d -o ${png}
            ${PROJECT_SOURCE_DIR}/resources/quorvel.rc
    DEPENDS qvrc ${PROJECT_SOURCE_DIR}/resources/quorvel.rc
    DEPFILE ${png}.d
    COMMENT "Making the ${size}x${size} icon"
    VERBATIM)
  list(APPEND qv_icon_pngs ${png})
endforeach()

# quorvel(1): its synopsis, options, port URIs and default port map are --help's own text. Its
# FILES and EXAMPLES name the folders this build installs into: under the prefix it was
# configured with (/usr/local by default), or under /usr for the Debian package (QvPackage.cmake).
foreach(kind DATADIR DOCDIR LIBEXECDIR)
  set(folder ${CMAKE_INSTALL_${kind}})
  if(QV_DEBIAN_PACKAGE)
    set(folder /usr/${folder})
  elseif(NOT IS_ABSOLUTE ${folder})
    set(folder ${CMAKE_INSTALL_PREFIX}/${folder})
  endif()
  set(qv_page_${kind} ${folder})
endforeach()
set(qv_manpage ${qv_share}/man/quorvel.1)
add_custom_command(
  OUTPUT ${qv_manpage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${qv_share}/man
  COMMAND Python3::Interpreter ${qv_packaging}/make-manpage.py --quorvel $<TARGET_FILE:quorvel>
          --template ${qv_packaging}/quorvel.1.in
          --metainfo ${qv_packaging}/${QV_APP_ID}.metainfo.xml --datadir ${qv_page_DATADIR}
          --docdir ${qv_page_DOCDIR} --libexecdir ${qv_page_LIBEXECDIR} -o ${qv_manpage}
  DEPENDS quorvel ${qv_packaging}/make-manpage.py ${qv_packaging}/quorvel.1.in
          ${qv_packaging}/${QV_APP_ID}.metainfo.xml
  COMMENT "Writing the manual page quorvel(1) from quorvel --help"
  VERBATIM)
qv_gzip(${qv_manpage}.gz ${qv_manpage})
qv_gzip(${qv_share}/changelog.gz ${qv_packaging}/changelog)

add_custom_target(quorvel_desktop_files ALL DEPENDS ${qv_icon_pngs} ${qv_manpage}.gz
                                                    ${qv_share}/changelog.gz)

# The executables (platform/launcher) are defined before this file is included. The window
# program lies where quorvel looks for it, LIBEXECDIR/quorvel seen from BINDIR.
install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(QV_WITH_QT)
  install(TARGETS quorvel-qt RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quorvel)
endif()

install(FILES ${qv_manpage}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The desktop's menu entry, icon and metadata only where the window can open: a build without
# the Qt front end runs operator scripts only.
if(QV_WITH_QT)
  install(FILES ${qv_packaging}/${QV_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${qv_packaging}/${QV_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(png ${qv_icon_pngs})
    get_filename_component(apps ${png} DIRECTORY)
    file(RELATIVE_PATH theme_dir ${qv_share} ${apps})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/${theme_dir})
  endforeach()
endif()

# The documents beside the README as in the source tree (its links stay good), the licence as
# Debian's copyright file, the changelog, and the operator scripts (their transcripts are the
# tests' expectations and stay behind).
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${qv_packaging}/copyright ${qv_share}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB qv_example_scripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.script)
install(FILES ${qv_example_scripts} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# What the Debian package alone carries or needs (scripts/package.sh turns this on): lintian's
# overrides, and an executable stripped as Debian strips its own. CPack's plain strip keeps the
# compiler's version notes (.comment), which Debian's tools remove; this runs after the strip.
option(QV_DEBIAN_PACKAGE "Install what only the Debian package carries" OFF)
if(QV_DEBIAN_PACKAGE)
  install(FILES ${qv_packaging}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quorvel)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "the Debian package needs objcopy (binutils)")
  endif()
  set(qv_stripped ${CMAKE_INSTALL_BINDIR}/quorvel)
  if(QV_WITH_QT)
    list(APPEND qv_stripped ${CMAKE_INSTALL_LIBEXECDIR}/quorvel/quorvel-qt)
  endif()
  foreach(executable IN LISTS qv_stripped)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${executable}\"
        COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()
