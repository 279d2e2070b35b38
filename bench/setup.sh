#!/usr/bin/env bash
# Installs what the benchmarks need on Debian 12: the build tools, Google Benchmark, and the
# JSON benchmark's peers (PEGTL, RapidJSON, simdjson), all from Debian's own packages.
set -euo pipefail

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends \
    cmake ninja-build g++ python3 util-linux \
    libbenchmark-dev \
    tao-pegtl-dev rapidjson-dev libsimdjson-dev
