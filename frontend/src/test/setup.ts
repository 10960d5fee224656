// Shared set-up for every Vitest file: DOM matchers such as toBeDisabled and toHaveTextContent.
import "@testing-library/jest-dom/vitest";
