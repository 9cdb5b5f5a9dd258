import type { ReportHeader } from "../../bridge/types";
import { formatarDia, hojeLocal } from "../../kit/dates";
import { CabecalhoDoLaudo } from "../../widgets/CabecalhoDoLaudo";
import type { LaudoDaFicha, LinhaDaFolha } from "./types";

const ATENCAO = "Atenção";

// The one-page sheet of the form, the element that prints.
export function FolhaDaFicha({
  nome,
  cabecalho,
  laudo,
  achados,
}: {
  nome: string;
  cabecalho: ReportHeader;
  laudo: LaudoDaFicha | null;
  achados: LinhaDaFolha[];
}) {
  const linhas = achados.filter((l) => l.label !== ATENCAO);
  const atencao = achados.filter((l) => l.label === ATENCAO);
  return (
    <article className="laudo">
      <header>
        <CabecalhoDoLaudo cabecalho={cabecalho} />
        <h1>Ficha clínica</h1>
        <dl className="identificacao">
          <div>
            <dt>Paciente</dt>
            <dd>{nome.trim() || "—"}</dd>
          </div>
          <div>
            <dt>Data</dt>
            <dd>{formatarDia(hojeLocal())}</dd>
          </div>
          {laudo && laudo.criteriaAssessed > 0 && (
            <div>
              <dt>Critérios presentes</dt>
              <dd>
                {laudo.criteriaMet} de {laudo.criteriaAssessed} avaliados
              </dd>
            </div>
          )}
        </dl>
      </header>
      {linhas.length > 0 && (
        <section className="secao-laudo">
          <h2>Achados</h2>
          <table className="segmentos">
            <tbody>
              {linhas.map((l, i) => (
                <tr key={i}>
                  <td>{l.label}</td>
                  <td>{l.value}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </section>
      )}
      {atencao.length > 0 && (
        <section className="secao-laudo">
          <h2>Atenção</h2>
          <ul className="lista-simples">
            {atencao.map((l, i) => (
              <li key={i}>{l.value}</li>
            ))}
          </ul>
        </section>
      )}
      <p className="nota-laudo">
        Ficha de avaliação clínica. Os critérios apoiam, mas não substituem, o julgamento clínico; o diagnóstico de
        quorlane é clínico.
      </p>
    </article>
  );
}
