import { act, renderHook } from "@testing-library/react";
import { expect, test } from "vitest";

import { adiada, instalarJanelaFalsa } from "../test_support/fake_window";
import { criarCacheDaPagina } from "./page_caches";

const assentar = () => act(async () => {});

test("dois usuários do cache dividem a mesma chamada em andamento; os seguintes recebem na hora", async () => {
  const d = adiada<{ key: string }[]>();
  const { chamadas } = instalarJanelaFalsa({ glossario: () => d.promessa });
  const cache = criarCacheDaPagina("glossario", (l: { key: string }[]) => l.map((e) => e.key));
  const a = renderHook(() => cache.usar());
  const b = renderHook(() => cache.usar());
  await assentar();
  expect(chamadas).toHaveLength(1);
  expect([a.result.current, b.result.current]).toEqual([null, null]);
  d.resolver([{ key: "peso" }, { key: "imc" }]);
  await assentar();
  expect(a.result.current).toEqual(["peso", "imc"]);
  expect(b.result.current).toBe(a.result.current);

  a.unmount();
  b.unmount();
  const c = renderHook(() => cache.usar());
  expect(c.result.current).toEqual(["peso", "imc"]); // at once, on the first render
  expect(chamadas).toHaveLength(1);
});

test("depois de uma falha quem espera fica com null e o próximo a montar chama de novo", async () => {
  let falhar = true;
  const { chamadas } = instalarJanelaFalsa({
    faixas_das_medidas: () => {
      if (falhar) throw "falhou";
      return [{ key: "weightKg" }];
    },
  });
  const cache = criarCacheDaPagina("faixas_das_medidas", (l: { key: string }[]) => l.length);
  const a = renderHook(() => cache.usar());
  const b = renderHook(() => cache.usar());
  await assentar();
  expect([a.result.current, b.result.current, chamadas.length]).toEqual([null, null, 1]);

  falhar = false;
  const c = renderHook(() => cache.usar());
  await assentar();
  expect([c.result.current, chamadas.length]).toEqual([1, 2]);
  expect(a.result.current).toBeNull();
});
