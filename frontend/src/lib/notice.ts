// The notice shown after the followed scan is cancelled, and its self-clearing timer.

export const CANCELLED_NOTICE = "Scan cancelled.";
export const CANCELLED_NOTICE_MS = 5000;

/**
 * After ms, clears the notice if it still reads exactly text; a notice that replaced it stays.
 * read and clear reach the caller's current notice.
 */
export function clearNoticeLater(
  text: string,
  read: () => string,
  clear: () => void,
  ms: number = CANCELLED_NOTICE_MS,
): void {
  setTimeout(() => {
    if (read() === text) clear();
  }, ms);
}
