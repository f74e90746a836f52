# The settings dialog calls the panel, so it is built into murel_app.
target_sources(murel_app PRIVATE
  ${PROJECT_SOURCE_DIR}/settings/Unit_Setting.h
  ${PROJECT_SOURCE_DIR}/settings/Unit_Setting.cpp
  ${PROJECT_SOURCE_DIR}/settings/SettingComponents.cpp
  ${PROJECT_SOURCE_DIR}/settings/RadioGroup.h
  ${PROJECT_SOURCE_DIR}/settings/RadioGroup.cpp
)
