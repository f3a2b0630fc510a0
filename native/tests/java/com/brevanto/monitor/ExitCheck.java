package com.brevanto.monitor;

import java.nio.file.Paths;
import java.util.concurrent.CountDownLatch;

/**
 * A Java program that loads DisplayKit as the desktop application does and
 * leaves through System.exit while another of its threads asks for the
 * monitor list. Arguments: the full path of DisplayKit and the number of
 * runs, each a Java program of its own that leaves at another moment; every
 * run must end with status 0.
 */
public final class ExitCheck {
    private static void leaveDuringARequest(String displayKit, long microseconds) throws Exception {
        System.load(displayKit);
        if (!Boolean.TRUE.equals(QLM.Init())) {
            System.exit(4);
        }
        CountDownLatch listed = new CountDownLatch(1);
        Thread lister = new Thread(() -> {
            for (;;) {
                QLM.Monitors();
                QLM.takeCalls();
                listed.countDown();
            }
        });
        lister.start();
        listed.await();
        Thread.sleep(microseconds / 1000, (int) (microseconds % 1000) * 1000);
        System.exit(0);
    }

    public static void main(String[] args) throws Exception {
        if (args.length == 3) {
            leaveDuringARequest(args[0], Long.parseLong(args[2]));
        }
        String java = Paths.get(System.getProperty("java.home"), "bin", "java").toString();
        int runs = Integer.parseInt(args[1]);
        for (int run = 0; run < runs; run++) {
            // Up to 20 ms after the first list, a few lists' time.
            String microseconds = Long.toString(run * 7919L % 20000);
            Process leaving = new ProcessBuilder(java, "-cp", System.getProperty("java.class.path"),
                    ExitCheck.class.getName(), args[0], "leave", microseconds).inheritIO().start();
            int status = leaving.waitFor();
            if (status != 0) {
                System.err.println("FAILED: run " + run + ", after " + microseconds + " us, ended with status " + status);
                System.exit(1);
            }
        }
    }
}
