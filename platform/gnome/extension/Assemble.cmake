# cmake -DSOURCE=... -DROOT=... -DSTAGE=... -DFORM=43|45 -P Assemble.cmake:
# the extension's folder, both forms in forms/ and the chosen one at its top.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/forms/43 ${STAGE}/forms/45)
file(COPY ${SOURCE}/metadata.json ${ROOT}/platform/gnome/org.murel.Shell1.xml ${ROOT}/share/murel.svg
  DESTINATION ${STAGE})
file(READ ${SOURCE}/core.js core)
file(WRITE ${STAGE}/forms/43/core.js "${core}")
file(WRITE ${STAGE}/forms/45/core.js "${core}\nexport { createMurelShell };\n")
file(COPY_FILE ${SOURCE}/extension-43.js ${STAGE}/forms/43/extension.js)
file(COPY_FILE ${SOURCE}/extension-45.js ${STAGE}/forms/45/extension.js)
file(COPY ${STAGE}/forms/${FORM}/core.js DESTINATION ${STAGE})
# Written last: the build's stamp.
file(COPY_FILE ${STAGE}/forms/${FORM}/extension.js ${STAGE}/extension.js)
