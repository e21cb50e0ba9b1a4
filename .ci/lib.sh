# Helpers shared by the CI scripts; sourced, not run.

# Installs the Debian packages named that the machine lacks, updating the package lists once.
ensure_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "${CI_APT_UPDATED:-0}" != 1 ]; then
      apt-get update -qq </dev/null
      export CI_APT_UPDATED=1
    fi
    apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
  fi
}
