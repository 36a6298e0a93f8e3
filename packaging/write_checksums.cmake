# Writes SHA256SUMS at the top of the installed release (SE_RELEASE_ROOT):
# one line per file, "digest  path", as sha256sum -c reads it.
file(GLOB_RECURSE files RELATIVE "${SE_RELEASE_ROOT}" "${SE_RELEASE_ROOT}/*")
list(REMOVE_ITEM files SHA256SUMS)
list(SORT files)
set(text "")
foreach(file ${files})
  file(SHA256 "${SE_RELEASE_ROOT}/${file}" digest)
  string(APPEND text "${digest}  ${file}\n")
endforeach()
file(WRITE "${SE_RELEASE_ROOT}/SHA256SUMS" "${text}")
