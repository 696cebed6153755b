#!/usr/bin/env bash
# Installs the interface's packages with `npm ci` when frontend/node_modules is older than
# the lockfile, and gives up with a clear message, after a bounded wait, when the npm
# registry cannot be reached (npm's own retries would otherwise go on for many minutes).
#   scripts/lib/npm_ci.sh [frontend folder]
set -uo pipefail
cd "${1:-$(dirname "$0")/../../frontend}" || exit 1

installed=node_modules/.package-lock.json
if [[ $installed -nt package-lock.json && $installed -nt package.json ]]; then
  exit 0
fi

registry=$(npm config get registry 2>/dev/null)
limit=${VIRELANT_NPM_CI_SECONDS:-900}

# A quick look first: a registry that does not answer at all is said in seconds.
ping=$(timeout 30 npm ping --fetch-retries=0 --fetch-timeout=20000 2>&1)
status=$?
if ((status == 124)) ||
  { ((status != 0)) && grep -qE 'E(CONNREFUSED|NOTFOUND|TIMEDOUT|AI_AGAIN|CONNRESET|NETUNREACH|HOSTUNREACH)|ETIMEOUT' <<<"$ping"; }; then
  echo "npm ci: the npm registry ($registry) cannot be reached from this machine." >&2
  grep -m1 -E '^npm (ERR|error)' <<<"$ping" >&2
  echo "npm ci: check the network or npm's proxy and registry settings, then run this again." >&2
  exit 1
fi

timeout "$limit" npm ci --no-audit --no-fund --loglevel=error \
  --fetch-retries=2 --fetch-retry-mintimeout=2000 --fetch-retry-maxtimeout=10000 \
  --fetch-timeout=120000
status=$?
if ((status == 124)); then
  echo "npm ci: stopped after ${limit} s: the npm registry ($registry) answers too slowly or not at all." >&2
elif ((status != 0)); then
  echo "npm ci: installing the interface's packages from $registry failed (see above)." >&2
fi
exit "$status"
