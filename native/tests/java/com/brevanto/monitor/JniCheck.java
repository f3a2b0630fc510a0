package com.brevanto.monitor;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;

/**
 * Loads DisplayKit as the desktop application does and checks what its
 * natives answer. Arguments: the full path of DisplayKit, and a file with
 * the monitor list expected from the machine the test describes.
 */
public final class JniCheck {
    private static int failures = 0;

    private static void check(boolean holds, String what) {
        if (!holds) {
            System.err.println("FAILED: " + what);
            failures++;
        }
    }

    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        String expected = new String(Files.readAllBytes(Paths.get(args[1])), StandardCharsets.UTF_8).trim();

        check(Boolean.TRUE.equals(QLM.Init()), "Init answers Boolean.TRUE when config.json opens");
        check(Boolean.TRUE.equals(QLM.Init()), "a second Init reads config.json again");
        String list = QLM.Monitors();
        check(expected.equals(list), "Monitors answers the monitor list\n  got:      " + list + "\n  expected: " + expected);
        check(Boolean.TRUE.equals(QLM.HasDriver()), "HasDriver answers Boolean.TRUE: the first adapter's NVIDIA driver is there");
        check(QLM.takeCalls().isEmpty(), "nothing went to PrintLog: no native failed");

        check("null".equals(QLM.GetWinList()), "GetWinList answers null on a desktop without windows");
        check(Boolean.FALSE.equals(QLM.SetWinPosAndSize(0, 0, 640, 480, 0)), "placing no window answers Boolean.FALSE");
        check(QLM.GetScreenAndWinInfo("none").equals("{\"WinForeground\":0,\"WinList\":[]}"),
              "the snapshot for an unknown monitor holds only the windows");
        for (int i = 0; i < 20; i++) {
            QLM.SetWinHook();
            QLM.UnsetWinHook();
        }
        QLM.SetWinHook();
        QLM.UnsetWinHook();
        check(QLM.takeCalls().isEmpty(), "starting and stopping the hook reports nothing");

        if (failures > 0) {
            System.exit(1);
        }
        System.out.println("JNI natives answered as expected");
    }
}
