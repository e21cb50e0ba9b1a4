# Helpers shared by the CI scripts; sourced, not run.

# The project's one list of Debian packages, with the groups that need each.
PACKAGE_LIST="$(dirname "${BASH_SOURCE[0]}")/../cmake/debian-packages.txt"

# Installs the packages of the groups named (see the list) that the machine lacks, updating the
# package lists once; optional ones too, so that CI builds everything. Not as root, it stops with
# the apt-get line that installs them.
ensure_packages() {
  local missing=() package
  for package in $(awk -v groups=" $* " '
      /^[a-z0-9]/ { for (i = 2; i <= NF; ++i) if (index(groups, " " $i " ")) { print $1; next } }
    ' "$PACKAGE_LIST"); do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "$(id -u)" != 0 ]; then
    printf 'missing Debian packages; install them with\n  sudo apt-get install %s\n' "${missing[*]}" >&2
    exit 1
  fi
  if [ "${CI_APT_UPDATED:-0}" != 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq </dev/null
    export CI_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    </dev/null
}
