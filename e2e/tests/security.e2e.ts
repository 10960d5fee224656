import { test, expect, ui } from "../support/fixtures";
import { seedQuickFolders, trashedItems } from "../support/kelva";

test.beforeEach(({ home }) => seedQuickFolders(home));

// The sources a content security policy may name without letting another origin in.
const LOCAL_SOURCES = new Set(["'self'", "'none'", "'unsafe-inline'", "data:"]);

test("the page talks to nothing but its own kelva-web, from the guide to the Trash", async ({
  page,
  home,
  open,
}) => {
  const requests: string[] = [];
  page.context().on("request", (request) => requests.push(request.url()));
  page.on("websocket", (socket) => requests.push(socket.url()));
  const failures = new Map<string, string>();
  page
    .context()
    .on("requestfailed", (request) =>
      failures.set(request.url(), request.failure()?.errorText ?? ""),
    );
  const documents: { url: string; policy: string | null }[] = [];
  page.on("response", async (response) => {
    if (response.request().resourceType() === "document") {
      documents.push({
        url: response.url(),
        policy: await response.headerValue("content-security-policy"),
      });
    }
  });

  const kelva = await open();
  const origin = new URL(kelva.url).origin;
  expect(origin).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
  const view = ui(page);

  // The guide, with its settings link, then its quick scan; then the move of the ticked copies.
  await view.guide.getByRole("button", { name: "Continue" }).click();
  await view.guide.getByRole("button", { name: "Continue" }).click();
  await view.guide.getByRole("button", { name: "Open Full Disk Access settings" }).click();
  await view.guide.getByRole("button", { name: "Start a Quick scan" }).click();
  await expect(view.footer).toContainText("2 selected");
  await view.moveToTrash.click();
  await expect(view.footer.getByRole("status")).toContainText("Moved 2 files to Trash");
  await expect(page.getByText(/^1 duplicate set$/)).toBeVisible();
  expect(trashedItems(home)).toHaveLength(2);
  await view.back.click();
  await expect(view.historyEntries).toHaveCount(2);

  expect(requests.length).toBeGreaterThan(5);
  expect(requests.filter((url) => new URL(url).origin !== origin)).toEqual([]);
  expect(requests).toContainEqual(`${origin}/bridge/call`);
  expect(requests).toContainEqual(`${origin}/bridge/open`);

  // The page arrived with a policy that names no other origin for anything.
  expect(documents.map((d) => new URL(d.url).origin)).toEqual([origin]);
  const policy = documents[0].policy ?? "";
  const directives = policy.split(";").map((d) => d.trim().split(/\s+/));
  expect(directives.map(([name]) => name)).toContain("default-src");
  for (const [name, ...sources] of directives) {
    for (const source of sources) expect(LOCAL_SOURCES.has(source), `${name} ${source}`).toBe(true);
  }

  // And the browser holds the page to it: a fetch or a picture from elsewhere is stopped before it
  // leaves (a blocked picture still shows as a request, failed by the policy).
  const before = requests.length;
  const refused = await page.evaluate(async () => {
    const violations: string[] = [];
    document.addEventListener("securitypolicyviolation", (e) =>
      violations.push(`${e.effectiveDirective} ${e.blockedURI}`),
    );
    const fetched = await fetch("http://192.0.2.1/leak").then(
      () => "fetched",
      () => "refused",
    );
    await new Promise<void>((resolve) => {
      const img = new Image();
      img.onload = img.onerror = () => resolve();
      img.src = "https://example.com/pixel.png";
    });
    // The reports are queued tasks of their own; give them a moment to arrive.
    for (let i = 0; i < 50 && violations.length < 2; i++) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return { fetched, violations };
  });
  expect(refused.fetched).toBe("refused");
  expect(refused.violations.sort()).toEqual([
    "connect-src http://192.0.2.1/leak",
    "img-src https://example.com/pixel.png",
  ]);
  for (const url of requests.slice(before).filter((u) => new URL(u).origin !== origin)) {
    await expect.poll(() => failures.get(url), url).toBe("csp");
  }
});
