import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

const webkitBridgeRule = {
  selector: "MemberExpression[property.name='webkit']",
  message: "Only ui/services/bridge.ts talks to the WebKit message bridge; use the shell's typed services.",
};

const bridgeImportPattern = {
  group: ["**/services/bridge", "./bridge"],
  message: "Features reach the core through ui/services/coreChannel (typed by ui/services/commands), not the bridge.",
};

export default tseslint.config(
  { ignores: ["build/**", "node_modules/**", "ui/public/**", "**/*.config.ts", "eslint.config.js"] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  {
    files: ["ui/**/*.{ts,tsx}", "e2e/**/*.ts", "bench/**/*.ts"],
    languageOptions: {
      globals: { ...globals.browser, ...globals.node },
    },
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
      "no-restricted-syntax": ["error", webkitBridgeRule],
      "no-restricted-imports": ["error", { patterns: [bridgeImportPattern] }],
    },
  },
  {
    // The bridge's adapters: the channel the features use and the shell-wide services beside it.
    files: ["ui/services/*.ts"],
    rules: { "no-restricted-imports": "off" },
  },
  {
    files: ["ui/services/bridge.ts", "e2e/**/*.ts", "bench/**/*.ts"],
    rules: { "no-restricted-syntax": "off" },
  },
  {
    files: ["ui/editor/model/**/*.ts"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            { group: ["react", "react-dom", "react/*", "react-dom/*"], message: "The document model stays free of React." },
            { group: ["zustand", "zustand/*"], message: "The document model holds no store." },
            { group: ["**/view/**", "**/render/**", "**/store/**", "**/shell/**"], message: "The model depends on nothing above it." },
            bridgeImportPattern,
          ],
        },
      ],
      "no-restricted-globals": [
        "error",
        { name: "window", message: "The document model is pure: no DOM." },
        { name: "document", message: "The document model is pure: no DOM." },
        { name: "localStorage", message: "Persistence lives in services, not the model." },
        { name: "navigator", message: "The document model is pure: no DOM." },
      ],
    },
  },
);
