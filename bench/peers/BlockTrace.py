# Lists the blocks the host hands out while the peer benchmark makes one
# rectangle for its memory figure: every block asked of the small-object
# pool and of malloc, calloc and realloc between the start of the Nth rectangle and
# the start of the next, with the size asked for and the callers.
#
#   gdb -q -batch -x bench/peers/BlockTrace.py \
#       --args build/bench/bin/pelmorph_peers_benchmark --benchmark_filter=NONE
#
# (the rectangles are made in a forked child, which gdb follows). The pool
# rounds each size up to its 16-byte class; blocks above 256 bytes come
# from malloc.
import gdb

TRACED = 200  # which rectangle; the ones before it warm the pool up

gdb.execute("set pagination off")
gdb.execute("set follow-fork-mode child")
gdb.execute("set detach-on-fork on")
state = {"tracing": False, "made": 0}


class Allocation(gdb.Breakpoint):
    def __init__(self, spec, size="$rdi"):
        super().__init__(spec)
        self.label = spec
        self.size = size  # an expression for the size asked for, at the breakpoint

    def stop(self):
        if not state["tracing"]:
            return False
        callers = []
        frame = gdb.newest_frame().older()
        while frame is not None and len(callers) < 5:
            callers.append((frame.name() or "?")[:70])
            frame = frame.older()
        # Where the pool's entry is inlined into a kept entry's making, the
        # register no longer holds the size there; that size is fixed.
        if callers and callers[0] == "kvr::internal::KeptEntry::New":
            size = int(gdb.parse_and_eval("sizeof(kvr::internal::KeptEntry)"))
        else:
            size = int(gdb.parse_and_eval(self.size))
        print("BLOCK %-32s %4d  <- %s" % (self.label, size, " < ".join(callers)))
        return False


class RectangleStart(gdb.Breakpoint):
    def stop(self):
        state["made"] += 1
        state["tracing"] = state["made"] == TRACED
        if state["made"] == TRACED + 1:
            print("END of rectangle %d" % TRACED)
        return False


class ProgramStart(gdb.Breakpoint):
    """Sets the breakpoints on the allocators once the libraries are loaded."""

    def stop(self):
        if not state.get("armed"):
            state["armed"] = True
            Allocation("VORSmallObjectPool::TryAllocate")
            Allocation("malloc")
            Allocation("calloc", "$rsi")
            Allocation("realloc", "$rsi")
        return False


ProgramStart("main")
RectangleStart("ShapeDocument::Rectangle")
gdb.execute("run")
