# Sourced by the scripts that start the program on a working installation
# laid out like build/runtime (hives, data and the user's folders all inside
# it: the real home folder is not touched): scripts/run, scripts/screenshot
# and the benchmarks that drive the windows. Needs BUILD.

# use_runtime DIR: the program started from here reads and writes the
# installation in DIR.
use_runtime() {
    RUNTIME=$1
    export QLX_MACHINE_HIVE="$RUNTIME/machine.reg"
    export QLX_USER_HIVE="$RUNTIME/home/user.reg"
    export XDG_CONFIG_HOME="$RUNTIME/home/config"
    export XDG_DATA_HOME="$RUNTIME/home/data"
}

# fresh_runtime WORK: a copy of build/runtime in WORK/runtime without the
# user's hive, so that the program starts there as on its first day; then
# use_runtime on it.
fresh_runtime() {
    cp -r "$BUILD/runtime" "$1/runtime"
    rm -f "$1/runtime/home/user.reg"
    use_runtime "$1/runtime"
}

# on_xvfb NAME SCRIPT [ARG...]: unless the environment variable NAME is set
# (the second run, or a display the caller gives), sets it and runs SCRIPT
# again under a virtual screen of 1280 x 900, in place of this run.
on_xvfb() {
    name=$1
    shift
    if [ -z "$(printenv "$name" || true)" ]; then
        export "$name=1"
        exec xvfb-run -a -s "-screen 0 1280x900x24" "$@"
    fi
}
