# Builds the interface (frontend/) as part of the CMake build: `npm ci` when the
# lockfile changed, then the Vite build when any of its inputs changed. The
# result lands in frontend/dist, which PackAssets packs into the executable.
set(VIRELANT_FRONTEND_DIR ${CMAKE_CURRENT_SOURCE_DIR}/frontend)
set(VIRELANT_FRONTEND_STAMP ${CMAKE_CURRENT_BINARY_DIR}/frontend-build.stamp)

if(VIRELANT_BUILD_FRONTEND)
  find_program(NPM npm REQUIRED)
  set(npm_ci_stamp ${CMAKE_CURRENT_BINARY_DIR}/frontend-npm-ci.stamp)
  add_custom_command(
    OUTPUT ${npm_ci_stamp}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/lib/npm_ci.sh ${VIRELANT_FRONTEND_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${npm_ci_stamp}
    DEPENDS ${VIRELANT_FRONTEND_DIR}/package-lock.json ${VIRELANT_FRONTEND_DIR}/package.json
    WORKING_DIRECTORY ${VIRELANT_FRONTEND_DIR}
    COMMENT "Installing the interface's packages (npm ci)"
    VERBATIM)

  file(GLOB_RECURSE frontend_inputs CONFIGURE_DEPENDS
    ${VIRELANT_FRONTEND_DIR}/src/*
    ${VIRELANT_FRONTEND_DIR}/core/*
    ${VIRELANT_FRONTEND_DIR}/features/*
    ${VIRELANT_FRONTEND_DIR}/public/*)
  list(FILTER frontend_inputs EXCLUDE REGEX "\\.test\\.(ts|tsx)$")
  add_custom_command(
    OUTPUT ${VIRELANT_FRONTEND_STAMP}
    COMMAND ${NPM} run build --silent
    COMMAND ${CMAKE_COMMAND} -E touch ${VIRELANT_FRONTEND_STAMP}
    DEPENDS ${npm_ci_stamp} ${frontend_inputs}
            ${VIRELANT_FRONTEND_DIR}/index.html
            ${VIRELANT_FRONTEND_DIR}/vite.config.ts
            ${VIRELANT_FRONTEND_DIR}/tsconfig.json
    WORKING_DIRECTORY ${VIRELANT_FRONTEND_DIR}
    COMMENT "Building the interface (vite build)"
    VERBATIM)
  add_custom_target(frontend_build DEPENDS ${VIRELANT_FRONTEND_STAMP})
else()
  # Pack whatever frontend/dist holds. The glob is re-checked on every
  # build, so a rebuilt interface (new hashed names) is packed again.
  file(GLOB_RECURSE VIRELANT_FRONTEND_STAMP CONFIGURE_DEPENDS ${VIRELANT_FRONTEND_DIR}/dist/*)
endif()
