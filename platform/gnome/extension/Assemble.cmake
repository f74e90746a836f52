# cmake -DSOURCE=DIR -DFILES=a;b -DEXPORT=NAME -DSTAGE=DIR -DFORM=43|45
#       [-DPARTS=a.js;b.js] [-DPROGRAMS=/usr/bin/murel;...] -P Assemble.cmake
#
# A GNOME Shell extension of two forms from one source: SOURCE holds
# core.js, or the PARTS joined into it in their order (no imports, for
# both), extension-43.js (GNOME 43 and 44, scripts),
# extension-45.js (GNOME 45 and later, ES modules, which import NAME from
# the core: its export is appended) and metadata.json.in, whose
# @PROGRAMS@ becomes the JSON list of PROGRAMS. Each form is a
# whole extension in forms/43 and forms/45, with the shell versions it loads
# on and FILES beside it; the folder's top is a copy of FORM's.
# @NAME@ is text to replace here, never a variable.
cmake_policy(SET CMP0053 NEW)
set(versions_43 "[\"43\", \"44\"]")
set(versions_45 "[\"45\", \"46\", \"47\", \"48\"]")
set(note_43 "This is the form for GNOME Shell 43 and 44; GNOME Shell 45 to 48 take the one in forms/45 of the installed folder.")
set(note_45 "This is the form for GNOME Shell 45 to 48; GNOME Shell 43 and 44 take the one in forms/43 of the installed folder.")
file(REMOVE_RECURSE ${STAGE})
if(PARTS)
  set(core "")
  foreach(part ${PARTS})
    file(READ ${part} text)
    string(APPEND core "${text}\n")
  endforeach()
else()
  file(READ ${SOURCE}/core.js core)
endif()
file(READ ${SOURCE}/metadata.json.in metadata)
set(programs "")
foreach(program ${PROGRAMS})
  if(programs)
    string(APPEND programs ", ")
  endif()
  string(APPEND programs "\"${program}\"")
endforeach()
string(REPLACE "@PROGRAMS@" "[${programs}]" metadata "${metadata}")
foreach(form 43 45)
  set(dir ${STAGE}/forms/${form})
  file(MAKE_DIRECTORY ${dir})
  if(FILES)
    file(COPY ${FILES} DESTINATION ${dir})
  endif()
  string(REPLACE "@SHELL_VERSIONS@" "${versions_${form}}" text "${metadata}")
  string(REPLACE "@FORM_NOTE@" "${note_${form}}" text "${text}")
  file(WRITE ${dir}/metadata.json "${text}")
  if(form STREQUAL 45)
    file(WRITE ${dir}/core.js "${core}\nexport { ${EXPORT} };\n")
  else()
    file(WRITE ${dir}/core.js "${core}")
  endif()
  file(COPY_FILE ${SOURCE}/extension-${form}.js ${dir}/extension.js)
endforeach()
file(GLOB top ${STAGE}/forms/${FORM}/*)
list(REMOVE_ITEM top ${STAGE}/forms/${FORM}/extension.js)
file(COPY ${top} DESTINATION ${STAGE})
# Written last: the build's stamp.
file(COPY_FILE ${STAGE}/forms/${FORM}/extension.js ${STAGE}/extension.js)
