import { useState } from "react";

import { casasDaMudancaDeSangue, comSinal, ehDeSangue, formatarMedida, formatarMudanca, formatarNumero } from "../../kit/numbers";
import { GraficoDaSerie, rotuloDaSerie } from "../../widgets/GraficoDaSerie";
import { Painel } from "../../widgets/Painel";
import type { SerieDaEvolucao } from "./types";

// Each measure from the first to the last stored consultation.
export function PainelEvolucao({ series }: { series: SerieDaEvolucao[] }) {
  const [escolhida, setEscolhida] = useState<string | null>(null);
  const usadas = series.filter((s) => s.points.length >= 2);
  if (usadas.length === 0)
    return (
      <Painel titulo="Evolução" largo>
        <p className="pendente">A evolução aparece a partir da segunda consulta guardada.</p>
      </Painel>
    );
  const atual = usadas.find((s) => s.key === escolhida) ?? usadas[0];
  return (
    <Painel titulo="Evolução" largo>
      <div className="abas-medidas">
        {usadas.map((s) => (
          <button
            key={s.key}
            type="button"
            className={s === atual ? "secundario ativa" : "secundario"}
            onClick={() => setEscolhida(s.key)}
          >
            {rotuloDaSerie(s)}
          </button>
        ))}
      </div>
      <GraficoDaSerie serie={atual} />
      <table className="segmentos">
        <thead>
          <tr>
            <th>Medida</th>
            <th className="num">Primeira</th>
            <th className="num">Última</th>
            <th className="num">Variação</th>
            <th className="num">Consultas</th>
          </tr>
        </thead>
        <tbody>
          {usadas.map((s) => (
            <tr key={s.key} className={s === atual ? "sugere" : undefined}>
              <td>{rotuloDaSerie(s)}</td>
              <td className="num">{formatarMedida(s.first, s.unit, s.key, s.points[0]?.qualifier)}</td>
              <td className="num">{formatarMedida(s.last, s.unit, s.key, s.points.at(-1)?.qualifier)}</td>
              <td className="num">
                {formatarMudanca(
                  { change: s.change, changePercent: null, unit: s.unit },
                  ehDeSangue(s.key) ? casasDaMudancaDeSangue(s.first, s.last) : undefined,
                )}
                {s.changePercent !== null && (
                  <small>
                    {" ("}
                    {comSinal(s.changePercent, formatarNumero(s.changePercent, 1))} %)
                  </small>
                )}
              </td>
              <td className="num">{s.points.length}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <p className="rodape-tabela">
        Da primeira à última consulta guardada. Compare só exames feitos no mesmo aparelho e nas mesmas condições.
      </p>
    </Painel>
  );
}
